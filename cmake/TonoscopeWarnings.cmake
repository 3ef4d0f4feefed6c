# Compiler warnings shared by every Tonoscope target.
option(TONOSCOPE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

function(tonoscope_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
    # copyWith takes designated initialisers that name only the changed fields.
    -Wno-missing-field-initializers)
  if(TONOSCOPE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
