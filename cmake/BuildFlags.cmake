# The flags every target is built with, beside its warnings.

# No folder of the machine that built it in what is built: debug
# information and __FILE__ name the sources relative to the checkout and
# the generated ones relative to the build folder, so that a program built
# anywhere is the same and shows no one the builder's folders.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

# Debian's build flags, as a Debian package of these sources gets them,
# with every hardening feature: fortified libc calls, the stack protector,
# format checks, relocations read-only and bound at start. The build type
# keeps choosing the optimisation and the debug information, and the paths
# are mapped above. The sanitizer builds, never shipped, check memory
# themselves and go without.
if(NOT VASKEL_SANITIZE)
  find_program(VASKEL_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env
              "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
              "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${VASKEL_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
