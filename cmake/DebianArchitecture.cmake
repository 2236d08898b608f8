# The Debian name of the architecture the program is built for: the Debian
# package carries it in its name and its Architecture field, and the update
# check accepts only a download of the package for this architecture.
# Taken from the compiler's target, not from the building machine, so a
# cross build names its target.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" vaskel_processor)
if(vaskel_processor MATCHES "^(x86_64|amd64)$")
  set(vaskel_architecture amd64)
elseif(vaskel_processor MATCHES "^(aarch64|arm64)$")
  set(vaskel_architecture arm64)
elseif(vaskel_processor MATCHES "^i[3-6]86$")
  set(vaskel_architecture i386)
elseif(vaskel_processor MATCHES "^armv7")
  set(vaskel_architecture armhf)
elseif(vaskel_processor STREQUAL "ppc64le")
  set(vaskel_architecture ppc64el)
elseif(vaskel_processor MATCHES "^(s390x|riscv64)$")
  set(vaskel_architecture ${vaskel_processor})
else()
  set(vaskel_architecture "")
endif()
set(VASKEL_DEBIAN_ARCHITECTURE "${vaskel_architecture}" CACHE STRING
    "The Debian architecture of the build (amd64, arm64, ...)")
if(NOT VASKEL_DEBIAN_ARCHITECTURE MATCHES "^[a-z0-9]+$")
  message(FATAL_ERROR "No Debian architecture is known for the processor "
                      "'${CMAKE_SYSTEM_PROCESSOR}': set VASKEL_DEBIAN_ARCHITECTURE "
                      "(lower-case letters and digits), not '${VASKEL_DEBIAN_ARCHITECTURE}'")
endif()
