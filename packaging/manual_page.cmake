# Manual pages written by help2man from a program's --help at build time, so
# they never drift from the program, and installed gzipped into section 1.
find_program(TOVAN_HELP2MAN help2man REQUIRED)
find_program(TOVAN_GZIP gzip REQUIRED)

# tovan_add_manual_page(PROGRAM SUMMARY INCLUDE_FILE): PROGRAM is a target
# built here; SUMMARY is the page's one-line NAME; INCLUDE_FILE adds sections.
function(tovan_add_manual_page program summary include_file)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${TOVAN_HELP2MAN} --no-info --section=1 --name=${summary}
            --version-string=${PROJECT_VERSION} --include=${include_file}
            --output=${page} $<TARGET_FILE:${program}>
    COMMAND ${TOVAN_GZIP} -9nf ${page}
    DEPENDS ${program} ${include_file}
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  add_custom_target(${program}_manual_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
