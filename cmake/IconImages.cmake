# Compiles the PNG files of icons/ into the program, at configure time
# (they change rarely; editing one re-runs the configuration).
function(vaskel_icon_images output)
  file(GLOB pngs ${PROJECT_SOURCE_DIR}/icons/icon-*.png)
  list(SORT pngs COMPARE NATURAL)
  set(arrays "")
  set(spans "")
  set(index 0)
  foreach(png ${pngs})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${png})
    file(READ ${png} hex HEX)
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
