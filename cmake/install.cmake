# Installation and packaging rules.
#
# The destinations are relative, so `cmake --install --prefix P` and the
# Debian package (which installs under /usr) place the same files below
# their own prefix.
include(GNUInstallDirs)
# Directories as Debian wants them: 0755, like the files' own modes, which
# install() sets. A umask can only take bits from it (install() creates
# directories with mkdir), so the package's directories are set once more
# when it is made (debian_files.cmake).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Listing needs no privilege, so the binary is a user command; the manual
# stays in section 8 with the other network administration tools.
install(TARGETS lsnet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# `cmake --install --strip` (and the package, which strips) also drops what
# Debian's own stripping drops: the compilers' version strings.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/lsnet\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/release.cmake)

# Compressed as Debian ships them: -n leaves name and time out of the gzip
# header, so the bytes depend on the text alone. Made when configuring, so
# that installing needs nothing built but lsnet; an edit of any source
# configures again.
find_program(LSNET_GZIP gzip REQUIRED)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/doc/lsnet.8 ${PROJECT_SOURCE_DIR}/CHANGELOG.md
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/copyright.in
             ${PROJECT_SOURCE_DIR}/doc/lintian-overrides)
set(lsnet_doc_build ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${lsnet_doc_build})

# The manual's title line names the version of project() and the date of
# the newest release in CHANGELOG.md. The page holds them itself, so that it
# reads in the tree as it is installed; a release changes all three, and
# configuring stops when one of them was left behind.
lsnet_changelog_releases(lsnet_versions lsnet_dates ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
if(NOT lsnet_versions)
  message(FATAL_ERROR "lsnet: CHANGELOG.md has no release heading (\"## X.Y.Z — YYYY-MM-DD\")")
endif()
list(GET lsnet_versions 0 lsnet_newest_version)
list(GET lsnet_dates 0 lsnet_newest_date)
if(NOT lsnet_newest_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "lsnet: the newest release in CHANGELOG.md is ${lsnet_newest_version}, "
                      "but project() says ${PROJECT_VERSION}")
endif()
set(lsnet_title ".TH LSNET 8 ${lsnet_newest_date} \"lsnet ${PROJECT_VERSION}\" \"System Administration\"")
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/lsnet.8 lsnet_page_title REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT lsnet_page_title STREQUAL lsnet_title)
  message(FATAL_ERROR "lsnet: the title line of doc/lsnet.8 is\n  ${lsnet_page_title}\n"
                      "but project() and the newest release in CHANGELOG.md make it\n  ${lsnet_title}")
endif()

foreach(pair "${PROJECT_SOURCE_DIR}/doc/lsnet.8:lsnet.8.gz" "${PROJECT_SOURCE_DIR}/CHANGELOG.md:changelog.gz")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  execute_process(COMMAND ${LSNET_GZIP} -9 -n -c ${from}
                  OUTPUT_FILE ${lsnet_doc_build}/${to} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The machine-readable copyright file, with the licence text of LICENSE (its
# title and copyright line are the fields above it).
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE lsnet_license_lines)
set(LSNET_LICENSE_TEXT "")
set(LSNET_COPYRIGHT_HOLDERS "")
foreach(line IN LISTS lsnet_license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(LSNET_COPYRIGHT_HOLDERS "${CMAKE_MATCH_1}")
  elseif(LSNET_COPYRIGHT_HOLDERS AND line STREQUAL "")
    string(APPEND LSNET_LICENSE_TEXT " .\n")
  elseif(LSNET_COPYRIGHT_HOLDERS)
    string(APPEND LSNET_LICENSE_TEXT " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" LSNET_LICENSE_TEXT "${LSNET_LICENSE_TEXT}")
string(STRIP "${LSNET_LICENSE_TEXT}" LSNET_LICENSE_TEXT)
set(LSNET_LICENSE_TEXT " ${LSNET_LICENSE_TEXT}")
configure_file(cmake/copyright.in ${lsnet_doc_build}/copyright @ONLY)

install(FILES ${lsnet_doc_build}/lsnet.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
# The tags of Debian's package checker that no change here can avoid, each
# with its reason. They speak of the package, so only the package holds
# them (cmake/debian_files.cmake puts them in); an install by hand has no
# package for the checker to look at.
file(READ doc/lintian-overrides lsnet_overrides)
if(LSNET_STATIC AND NOT LSNET_SANITIZE AND lsnet_static_link STREQUAL "-static-pie")
  string(APPEND lsnet_overrides
    "# A static-pie executable is of ELF type DYN without NEEDED entries, which\n"
    "# the checker takes for a shared library that lacks them.\n"
    "lsnet: shared-library-lacks-prerequisites [usr/bin/lsnet]\n")
endif()
file(CONFIGURE OUTPUT ${lsnet_doc_build}/lintian-overrides CONTENT "${lsnet_overrides}" @ONLY)
install(FILES README.md ${lsnet_doc_build}/copyright ${lsnet_doc_build}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
# zsh reads vendor-completions only where Debian's zsh package puts it,
# under /usr; under any other prefix its fpath holds site-functions (zsh
# lists /usr/local/share/zsh/site-functions itself). The choice is made
# when installing, since `cmake --install --prefix` may name another prefix
# than the one configured.
install(CODE "
  string(REGEX REPLACE \"/+$\" \"\" lsnet_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  if(lsnet_prefix STREQUAL \"/usr\")
    set(lsnet_zsh_dir vendor-completions)
  else()
    set(lsnet_zsh_dir site-functions)
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${lsnet_zsh_dir}\"
       TYPE FILE FILES \"${PROJECT_SOURCE_DIR}/completion/_lsnet\")")
# fish looks in vendor_completions.d under every directory of XDG_DATA_DIRS
# (desktop sessions set /usr/local/share:/usr/share), and in its own under
# /usr. Nothing else under a prefix is read (its etc/fish is not fish's
# /etc/fish), so the README gives a /usr/local user the line to add.
install(FILES completion/lsnet.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# Debian package: `cpack -G DEB` in a configured build directory.
#
# Whoever hands the package out answers for it, so there is no default
# maintainer: LSNET_MAINTAINER names one (`make package` takes it from
# DEBFULLNAME and DEBEMAIL, or git's user), and packaging without one stops
# with a message that says so.
set(LSNET_MAINTAINER "" CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lsnet)
set(CPACK_PACKAGE_VENDOR "the lsnet developers")
set(CPACK_PACKAGE_CONTACT "${LSNET_MAINTAINER}")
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
# Owned by root whoever builds it, as dpkg-deb --root-owner-group does.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PACKAGE_NAME lsnet)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LSNET_MAINTAINER}")
# Depends comes from dpkg-shlibdeps (Debian: dpkg-dev) over the binary:
# libc6 at the version it was linked against (and libstdc++6 and
# libgcc-s1 with LSNET_SHARED_CXX_RUNTIME). The C++ runtime in the binary is
# GCC's, whose runtime library exception asks for no source beside it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# bash loads the completion in /usr/share/bash-completion/completions only
# through bash-completion's loader; zsh and fish read theirs by themselves.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A static binary carries the C library in it: Debian records which one in
# Built-Using, so that the archive keeps that source and a fix of the C
# library is known to need a rebuild here. CPack has no such field; the
# line is appended to the last field that CPack writes before Depends.
if(LSNET_STATIC AND NOT LSNET_SANITIZE)
  find_program(LSNET_DPKG_QUERY dpkg-query)
  set(lsnet_glibc "")
  if(LSNET_DPKG_QUERY)
    execute_process(COMMAND ${LSNET_DPKG_QUERY} -W "-f=\${source:Package} (= \${source:Version})" libc6-dev
                    OUTPUT_VARIABLE lsnet_glibc ERROR_QUIET RESULT_VARIABLE lsnet_query_status)
    if(NOT lsnet_query_status EQUAL 0)
      set(lsnet_glibc "")
    endif()
  endif()
  if(lsnet_glibc)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional\nBuilt-Using: ${lsnet_glibc}")
  else()
    message(WARNING "lsnet: static build, but dpkg-query cannot name the C library's source "
                    "package: the Debian package will lack its Built-Using field")
  endif()
endif()
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake")
# A Debian revision: the package is made from upstream's tree, and its own
# changelog (changelog.Debian.gz) is kept apart from upstream's.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/deb_members.cmake")
set(CPACK_LSNET_GZIP "${LSNET_GZIP}")
set(CPACK_LSNET_OVERRIDES "${lsnet_doc_build}/lintian-overrides")
# cpack dates the package from the source tree (cmake/release.cmake).
set(CPACK_LSNET_SOURCE_DIR "${PROJECT_SOURCE_DIR}")

# The source package is the source tree without build output or version control.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/" "/__pycache__/")

include(CPack)
