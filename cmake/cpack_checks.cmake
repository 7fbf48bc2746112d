# Read by cpack for every generator, after CPackConfig.cmake and the -D
# definitions of its command line.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "")
  message(FATAL_ERROR
    "lsnet: the Debian package needs a maintainer. Configure with "
    "-DLSNET_MAINTAINER=\"Name <address>\", or run `make package "
    "LSNET_MAINTAINER=\"Name <address>\"`.")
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
