namecard_add_test(test_main_window SOURCES test_main_window.cpp
                  LIBS namecard_ui namecard_test_support Qt6::Test)

if(NAMECARD_SANITIZE)
  add_library(keeploaded SHARED support/keeploaded.c)
  # The sanitizer runtime must come first in the preload list.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  set_tests_properties(test_main_window PROPERTIES
    ENVIRONMENT "LD_PRELOAD=${asan_runtime} $<TARGET_FILE:keeploaded>")
  add_dependencies(test_main_window keeploaded)
endif()
