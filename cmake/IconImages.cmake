# The application icon, drawn once as icons/vaskel.svg and rendered by
# rsvg-convert at every size the hicolor theme and the window use, at
# configure time (it changes rarely; editing it re-runs the configuration):
# VASKEL_ICON_DIR/icon-<n>.png is n pixels square.
find_program(VASKEL_RSVG_CONVERT rsvg-convert REQUIRED)
set(VASKEL_ICON_SIZES 16 32 48 64 128 256)
set(VASKEL_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(vaskel_icon_source ${PROJECT_SOURCE_DIR}/icons/vaskel.svg)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vaskel_icon_source})
file(MAKE_DIRECTORY ${VASKEL_ICON_DIR})
foreach(size ${VASKEL_ICON_SIZES})
  execute_process(COMMAND ${VASKEL_RSVG_CONVERT} --width ${size} --height ${size}
                          --output ${VASKEL_ICON_DIR}/icon-${size}.png ${vaskel_icon_source}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Compiles the rendered icons into the program, smallest first.
function(vaskel_icon_images output)
  set(arrays "")
  set(spans "")
  set(index 0)
  foreach(size ${VASKEL_ICON_SIZES})
    file(READ ${VASKEL_ICON_DIR}/icon-${size}.png hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "constexpr unsigned char kImage${index}[] = {${bytes}};\n")
    string(APPEND spans "kImage${index}, ")
    math(EXPR index "${index} + 1")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT
"// Generated from icons/ by the build; do not edit.
#include \"shell/icon_images.hpp\"

namespace {
@arrays@
}  // namespace

namespace vaskel::shell {

std::vector<std::span<const unsigned char>> icon_images() { return {@spans@}; }

}  // namespace vaskel::shell
" @ONLY)
endfunction()
