# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once the package's files are
# staged: adds what only a package holds.
#
# - The Debian changelog of the package, changelog.Debian.gz, beside
#   upstream's changelog.gz. The package is not a Debian-native one (its
#   version carries a Debian revision), so Debian looks for upstream's
#   changes in changelog.gz, in whatever form upstream keeps them, and for
#   the package's own history in this file, in the form of debian/changelog.
#   Its date is SOURCE_DATE_EPOCH's, which cpack_checks.cmake sets from the
#   source tree when the builder does not, so that two builds of one source
#   stay the same bytes.
# - The overrides of Debian's package checker, which speak of the package
#   and so are no part of a plain install.
#
# Both get their mode here: a file written by cpack would otherwise carry
# the builder's umask into the package. So would every directory: install()
# creates them with mkdir, whose mode the umask narrows (0700 under 077), so
# all of the staged tree's directories are set to 0755 here.
string(TIMESTAMP lsnet_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(lsnet_version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
string(CONCAT lsnet_changelog
  "lsnet (${lsnet_version}) unstable; urgency=medium\n"
  "\n"
  "  * Package of the upstream tree, built by its own CMake rules\n"
  "    (make package); the upstream changes are in changelog.gz.\n"
  "\n"
  " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${lsnet_date}\n")
foreach(lsnet_staged IN LISTS CPACK_TEMPORARY_DIRECTORY)
  set(lsnet_usr "${lsnet_staged}${CPACK_PACKAGING_INSTALL_PREFIX}")
  set(lsnet_doc "${lsnet_usr}/share/doc/lsnet")
  if(IS_DIRECTORY "${lsnet_doc}")
    file(WRITE "${lsnet_doc}/changelog.Debian" "${lsnet_changelog}")
    execute_process(COMMAND "${CPACK_LSNET_GZIP}" -9 -n -f "${lsnet_doc}/changelog.Debian"
                    COMMAND_ERROR_IS_FATAL ANY)
    set(lsnet_overrides "${lsnet_usr}/share/lintian/overrides")
    file(MAKE_DIRECTORY "${lsnet_overrides}")
    file(COPY_FILE "${CPACK_LSNET_OVERRIDES}" "${lsnet_overrides}/lsnet")
    file(CHMOD "${lsnet_doc}/changelog.Debian.gz" "${lsnet_overrides}/lsnet"
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  file(GLOB_RECURSE lsnet_dirs LIST_DIRECTORIES true "${lsnet_staged}/*")
  foreach(lsnet_dir IN LISTS lsnet_dirs)
    if(IS_DIRECTORY "${lsnet_dir}" AND NOT IS_SYMLINK "${lsnet_dir}")
      file(CHMOD "${lsnet_dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                          GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endforeach()
