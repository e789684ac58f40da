# Warnings for every target of the project.
function(namecard_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  # A unity build includes each source into the batch's file, and GCC then takes a type of a
  # source's anonymous namespace, used by a class of the same source, for one leaking out of a
  # header.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
