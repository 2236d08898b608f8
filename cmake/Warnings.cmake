# Warnings for every target of the project; CI turns them into errors.
function(vaskel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
                         -Woverloaded-virtual -Wimplicit-fallthrough
                         # designated initializers leave the other fields at their defaults
                         -Wno-missing-field-initializers)
  if(VASKEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
