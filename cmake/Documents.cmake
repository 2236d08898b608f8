# The documents the package carries beside the programs: the copyright
# file, the changelog and the two manual pages, compressed as Debian wants
# them. The changelog's first entry is the release that VERSION names; its
# date is the release date of the manual pages and the metainfo.
find_program(VASKEL_DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
find_program(VASKEL_GZIP gzip REQUIRED)
# The author, as the page's About box names him.
set(VASKEL_DEVELOPER_NAME "DJ Vaskel")
set(vaskel_documents_dir ${PROJECT_BINARY_DIR}/doc)

function(vaskel_changelog_field field variable)
  execute_process(COMMAND ${VASKEL_DPKG_PARSECHANGELOG} -l ${vaskel_documents_dir}/changelog
                          -S ${field}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# gzip -n: no name or time stamp in the header, so a rebuild is identical.
function(vaskel_gzip input output)
  execute_process(COMMAND ${VASKEL_GZIP} -9nc ${input} OUTPUT_FILE ${output}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

configure_file(doc/changelog.in ${vaskel_documents_dir}/changelog @ONLY)
vaskel_changelog_field(Version vaskel_changelog_version)
if(NOT vaskel_changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "doc/changelog.in begins with version ${vaskel_changelog_version}, "
                      "VERSION says ${PROJECT_VERSION}: give the release its entry")
endif()
vaskel_changelog_field(Timestamp vaskel_release_timestamp)
execute_process(COMMAND date --utc --date=@${vaskel_release_timestamp} +%Y-%m-%d
                OUTPUT_VARIABLE VASKEL_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
vaskel_gzip(${vaskel_documents_dir}/changelog ${vaskel_documents_dir}/changelog.gz)

set(vaskel_package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vaskel)
install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright ${vaskel_documents_dir}/changelog.gz
        DESTINATION ${vaskel_package_doc_dir})

foreach(program vaskel vaskel-invoke)
  configure_file(doc/${program}.1.in ${vaskel_documents_dir}/${program}.1 @ONLY)
  vaskel_gzip(${vaskel_documents_dir}/${program}.1 ${vaskel_documents_dir}/${program}.1.gz)
  install(FILES ${vaskel_documents_dir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
