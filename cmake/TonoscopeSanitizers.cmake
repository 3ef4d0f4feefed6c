# ASan + UBSan for the whole build (the "asan" preset).
option(TONOSCOPE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TONOSCOPE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The "fuzz" preset: every library gets libFuzzer's coverage instrumentation and
# the sanitizers, so the fuzzers see inside the code they feed, not only the harness.
option(TONOSCOPE_FUZZ "Instrument the whole build for libFuzzer (clang)" OFF)

if(TONOSCOPE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TONOSCOPE_FUZZ needs clang (use the \"fuzz\" preset)")
  endif()
  # UBSan's function check is left out: clang 14 cannot emit it together with the coverage
  # instrumentation for coroutines ("Cannot represent a difference across sections").
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
