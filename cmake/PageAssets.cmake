# The page build of ui/ and its embedding into the program.

# Looked up again at every configure: the page builds with the node first on
# PATH, the one scripts/setup checked, never with one a cache kept from before.
unset(VASKEL_NODE CACHE)
find_program(VASKEL_NODE node NO_CACHE REQUIRED)
set(VASKEL_UI_DIR ${PROJECT_SOURCE_DIR}/ui)
file(GLOB_RECURSE VASKEL_UI_SOURCES CONFIGURE_DEPENDS
     ${VASKEL_UI_DIR}/src/* ${VASKEL_UI_DIR}/harness/*)
set(VASKEL_UI_BUILD_INPUTS ${VASKEL_UI_SOURCES}
    ${VASKEL_UI_DIR}/index.html ${VASKEL_UI_DIR}/package.json ${VASKEL_UI_DIR}/package-lock.json
    ${VASKEL_UI_DIR}/vite.config.ts ${VASKEL_UI_DIR}/vite.harness.config.ts)

# vaskel_page_assets(TARGET CONFIG <vite config> HEADER <include> NAMESPACE <ns>
#                    FUNCTION <name>)
# Builds the page with Vite into the build folder, then compiles its three
# files, Brotli-compressed, into the static library TARGET, which defines
# NAMESPACE::FUNCTION() returning the asset table (declared in HEADER).
function(vaskel_page_assets target)
  cmake_parse_arguments(ARG "" "CONFIG;HEADER;NAMESPACE;FUNCTION" "" ${ARGN})
  set(dist ${PROJECT_BINARY_DIR}/ui/${target})
  set(source ${PROJECT_BINARY_DIR}/generated/${target}.cpp)
  add_custom_command(
    OUTPUT ${dist}/index.html
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist}
    COMMAND ${VASKEL_NODE} node_modules/vite/bin/vite.js build --config ${ARG_CONFIG}
            --outDir ${dist} --emptyOutDir --logLevel warn
    WORKING_DIRECTORY ${VASKEL_UI_DIR}
    DEPENDS ${VASKEL_UI_BUILD_INPUTS}
    COMMENT "Building the page (${ARG_CONFIG})"
    VERBATIM)
  add_custom_command(
    OUTPUT ${source}
    COMMAND vaskel-embed-assets ${dist} ${source} ${ARG_HEADER} ${ARG_NAMESPACE} ${ARG_FUNCTION}
    DEPENDS vaskel-embed-assets ${dist}/index.html
    COMMENT "Embedding the page (${ARG_CONFIG})"
    VERBATIM)
  add_library(${target} STATIC ${source})
  target_link_libraries(${target} PUBLIC vaskel_hosting)
endfunction()
