# Read by cpack as it packages (CPACK_PROJECT_CONFIG_FILE): every file of
# the package carries the time of the commit it is made from, through
# SOURCE_DATE_EPOCH, which CPack honours, so that two packagings of one
# commit are the same byte for byte. A time the caller sets stands; sources
# outside git take their release's time from the changelog, as Debian's
# own package builds do.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_VASKEL_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE vaskel_source_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE vaskel_git_failed ERROR_QUIET)
  if(vaskel_git_failed OR NOT vaskel_source_time MATCHES "^[0-9]+$")
    execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_VASKEL_CHANGELOG} -S Timestamp
                    OUTPUT_VARIABLE vaskel_source_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${vaskel_source_time})
endif()
