# Read by cpack for every generator, after CPackConfig.cmake and the -D
# definitions of its command line.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "")
  message(FATAL_ERROR
    "lsnet: the Debian package needs a maintainer, \"Name <address>\": configure with "
    "-DLSNET_MAINTAINER=\"Name <address>\", or run `make package` with LSNET_MAINTAINER "
    "set, or with DEBFULLNAME and DEBEMAIL set, or with git's user.name and user.email "
    "configured.")
endif()
# Without dpkg-shlibdeps CPack would make the package all the same, with no
# Depends: one that installs where its libraries are missing.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  find_program(LSNET_SHLIBDEPS dpkg-shlibdeps)
  find_program(LSNET_FILE file)
  if(NOT LSNET_SHLIBDEPS OR NOT LSNET_FILE)
    message(FATAL_ERROR
      "lsnet: the Debian package takes its Depends from dpkg-shlibdeps, which "
      "needs the file utility (Debian: apt-get install dpkg-dev file).")
  endif()
endif()
# Every date in the package (its archive members, changelog.Debian.gz) is
# SOURCE_DATE_EPOCH's, which cpack reads from its own environment: a
# builder's value is kept, and without one the source tree's own date is
# taken, so that two builds of one commit, from a checkout or from an
# export of it, are the same bytes.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "" AND DEFINED CPACK_LSNET_SOURCE_DIR)
  include(${CMAKE_CURRENT_LIST_DIR}/release.cmake)
  lsnet_source_date_epoch(lsnet_epoch "${CPACK_LSNET_SOURCE_DIR}")
  if(lsnet_epoch STREQUAL "")
    message(WARNING "lsnet: the source tree gives no date (no git, no export, no release in "
                    "CHANGELOG.md); the package is dated by the clock")
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${lsnet_epoch}")
  endif()
endif()
