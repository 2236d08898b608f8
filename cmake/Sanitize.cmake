# Builds every target with a runtime checker, for test builds of their own
# (never the shipped program): "address" adds AddressSanitizer and
# UndefinedBehaviorSanitizer, "thread" ThreadSanitizer. Every report ends
# the process with a failure instead of being printed and passed over.
set(VASKEL_SANITIZE "" CACHE STRING "Runtime checker for test builds: address, thread or empty")
set_property(CACHE VASKEL_SANITIZE PROPERTY STRINGS "" address thread)

if(VASKEL_SANITIZE STREQUAL "address")
  set(vaskel_sanitizers address,undefined)
elseif(VASKEL_SANITIZE STREQUAL "thread")
  set(vaskel_sanitizers thread)
elseif(NOT VASKEL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VASKEL_SANITIZE is address, thread or empty, not ${VASKEL_SANITIZE}")
endif()

if(vaskel_sanitizers)
  add_compile_options(-fsanitize=${vaskel_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${vaskel_sanitizers})
endif()
