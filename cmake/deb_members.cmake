# Run by cpack (CPACK_POST_BUILD_SCRIPTS) once the packages are made. The
# members of a .deb (debian-binary, control.tar.gz, data.tar.gz) carry in
# their ar headers the modes of the files that cpack wrote for them, and so
# the builder's umask: each is set to 0644 here, as dpkg-deb writes them.
#
# An ar archive is the line "!<arch>\n", then each member as a 60-byte
# header and its data, padded to an even length. The header's fields are
# ASCII, space-padded: name (16 bytes), date (12), owner (6), group (6),
# mode in octal (8) at byte 40, size in decimal (10) at byte 48, and "`\n".
foreach(lsnet_deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT lsnet_deb MATCHES "[.]deb$")
    continue()
  endif()
  file(SIZE "${lsnet_deb}" lsnet_size)
  set(lsnet_at 8)
  while(lsnet_at LESS lsnet_size)
    file(READ "${lsnet_deb}" lsnet_header OFFSET ${lsnet_at} LIMIT 60)
    string(SUBSTRING "${lsnet_header}" 48 10 lsnet_member_size)
    string(SUBSTRING "${lsnet_header}" 58 2 lsnet_end)
    string(STRIP "${lsnet_member_size}" lsnet_member_size)
    if(NOT lsnet_end STREQUAL "`\n" OR NOT lsnet_member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "lsnet: ${lsnet_deb}: no ar member header at byte ${lsnet_at}")
    endif()
    math(EXPR lsnet_mode_at "${lsnet_at} + 40")
    execute_process(COMMAND printf "100644  "
                    COMMAND dd "of=${lsnet_deb}" bs=1 seek=${lsnet_mode_at} count=8 conv=notrunc status=none
                    COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR lsnet_at "${lsnet_at} + 60 + ${lsnet_member_size} + ${lsnet_member_size} % 2")
  endwhile()
endforeach()
