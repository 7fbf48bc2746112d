# Read by cpack for every generator, after CPackConfig.cmake and the -D
# definitions of its command line.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "")
  message(FATAL_ERROR
    "lsnet: the Debian package needs a maintainer. Configure with "
    "-DLSNET_MAINTAINER=\"Name <address>\", or run `make package "
    "LSNET_MAINTAINER=\"Name <address>\"`.")
endif()
