# Installation and packaging rules.
#
# The destinations are relative, so `cmake --install --prefix P` and the
# Debian package (which installs under /usr) place the same files below
# their own prefix.
include(GNUInstallDirs)

install(TARGETS lsnet RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(FILES doc/lsnet.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# bash-completion loads a command's completion on first use from the
# directory its pkg-config file names. That directory is only taken when it
# lies under the prefix: a /usr/local or /opt install must not drop files
# into the system's /usr. The fallback is where bash-completion also looks,
# through XDG_DATA_DIRS, for completions of other prefixes.
set(LSNET_BASH_COMPLETION_DIR "" CACHE STRING
    "Install directory of the bash completion (empty: ask bash-completion's pkg-config file)")
set(lsnet_completion_dir "${LSNET_BASH_COMPLETION_DIR}")
if(lsnet_completion_dir STREQUAL "")
  set(lsnet_completion_dir "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_get_variable(lsnet_pc_completion_dir bash-completion completionsdir)
    if(lsnet_pc_completion_dir)
      cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${lsnet_pc_completion_dir}" NORMALIZE lsnet_under_prefix)
      if(lsnet_under_prefix)
        cmake_path(RELATIVE_PATH lsnet_pc_completion_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
                   OUTPUT_VARIABLE lsnet_completion_dir)
      endif()
    endif()
  endif()
endif()
install(FILES completion/lsnet DESTINATION "${lsnet_completion_dir}")

# Debian package: `cpack -G DEB` in a configured build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lsnet)
set(CPACK_PACKAGE_VENDOR "the lsnet developers")
set(CPACK_PACKAGE_CONTACT "lsnet developers <lsnet@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report links, veth partners and routes of a network namespace")
# Debian wants the long description in lines that fit a terminal; CPack
# indents each line for the control file.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "lsnet prints every link of the network namespace it starts in, with its"
  "hardware address, MTU, administrative state and IPv4 addresses; for each"
  "veth link its partner, searched among the named namespaces in"
  "/var/run/netns, with that namespace's links, addresses and routes; and"
  "the IPv4 routes of the main table. It reads the kernel's state over"
  "rtnetlink and changes nothing.")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME lsnet)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "lsnet developers <lsnet@example.invalid>")
# Depends comes from dpkg-shlibdeps, over the dynamically linked binaries of
# the package. The release binary is static: there is nothing to analyse and
# the package depends on nothing, which is right, as it needs no library at
# run time. A dynamic build (LSNET_STATIC=OFF, or the sanitizer build) gets
# its libc6, libstdc++6 and sanitizer runtime dependencies from it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# The source package is the source tree without build output or version control.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/" "/__pycache__/")

include(CPack)
