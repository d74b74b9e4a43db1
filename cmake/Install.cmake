# What a user installs: the two programs, their manual pages and the
# documents. Tests, benchmarks and tools stay in the build folder.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(GLYPHMERE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/glyphmere)

install(TARGETS glyphmere glyphmere_sheet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, CPack) also drops the
# compilers' version notes in .comment, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program glyphmere glyphmere-sheet)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# Manual pages and the changelog are installed compressed with gzip -9n:
# the best compression and no name or time stamp, so that the same sources
# give the same bytes.
set(GLYPHMERE_DOCS_BUILD_DIR ${PROJECT_BINARY_DIR}/docs)
set(glyphmere_compressed "")
foreach(document man/glyphmere.1 man/glyphmere-sheet.1 debian/changelog)
  set(plain ${GLYPHMERE_DOCS_BUILD_DIR}/${document})
  configure_file(docs/${document}.in ${plain} @ONLY)
  add_custom_command(
    OUTPUT ${plain}.gz
    COMMAND gzip -9nkf ${plain}
    DEPENDS ${plain}
    COMMENT "Compressing ${document}"
    VERBATIM)
  list(APPEND glyphmere_compressed ${plain}.gz)
endforeach()
add_custom_target(glyphmere_docs ALL DEPENDS ${glyphmere_compressed})

install(FILES ${GLYPHMERE_DOCS_BUILD_DIR}/man/glyphmere.1.gz
              ${GLYPHMERE_DOCS_BUILD_DIR}/man/glyphmere-sheet.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE THIRD-PARTY-NOTICES docs/debian/copyright
              ${GLYPHMERE_DOCS_BUILD_DIR}/debian/changelog.gz
        DESTINATION ${GLYPHMERE_DOC_DIR})

