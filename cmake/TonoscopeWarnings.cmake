# Compiler warnings shared by every Tonoscope target.
option(TONOSCOPE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

function(tonoscope_set_warnings target)
  # -Wshadow=local is GCC's; clang (the fuzz preset) knows only the plain -Wshadow,
  # which also flags constructor parameters named like members.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
    -Wnon-virtual-dtor
    # Names C++ keeps for the implementation (_Upper, __x, global _x): clang only, so
    # the fuzz preset keeps the rule; tests/layout checks type names for GCC builds.
    $<$<CXX_COMPILER_ID:Clang>:-Wreserved-identifier>
    # copyWith takes designated initialisers that name only the changed fields.
    -Wno-missing-field-initializers)
  if(TONOSCOPE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
