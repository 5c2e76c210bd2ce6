# Run by cpack after it made the .deb: cpack takes the mode of each member of the package's ar
# archive from the umask of whoever packs; dpkg-deb writes 100644 always. Setting them so makes
# the package the same under every umask.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  file(SIZE ${deb} size)
  set(offset 8) # after "!<arch>\n"; each member has a 60-byte header, its size at 48, mode at 40
  while(offset LESS size)
    file(READ ${deb} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=\"$2\" conv=notrunc status=none"
                            sh ${deb} ${mode_at} COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
