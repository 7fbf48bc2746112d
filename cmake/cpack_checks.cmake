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
# Depends: one that installs where its libraries are missing; without dpkg
# it would label the package i386. `make package` checks these before it
# builds; this is for a cpack run by hand.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  set(lsnet_missing "")
  foreach(lsnet_pair dpkg:dpkg dpkg-shlibdeps:dpkg-dev file:file)
    string(REPLACE ":" ";" lsnet_pair "${lsnet_pair}")
    list(GET lsnet_pair 0 lsnet_tool)
    list(GET lsnet_pair 1 lsnet_package)
    find_program(LSNET_TOOL_${lsnet_tool} ${lsnet_tool})
    if(NOT LSNET_TOOL_${lsnet_tool})
      list(APPEND lsnet_missing "${lsnet_tool} (Debian: ${lsnet_package})")
    endif()
  endforeach()
  if(lsnet_missing)
    list(JOIN lsnet_missing ", " lsnet_missing)
    message(FATAL_ERROR "lsnet: the Debian package needs tools that are not installed: ${lsnet_missing}")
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
