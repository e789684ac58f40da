# -DNAMECARD_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer.
option(NAMECARD_SANITIZE "Build with ASan and UBSan" OFF)
if(NAMECARD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # Line tables are all a sanitizer report needs, and far cheaper to build than full debug data.
  add_compile_options(-g1)
  # Unoptimised, the instrumented picture and card code runs many times slower than its checks
  # need: -O1 keeps every check and the stack traces readable, and the sanitizer build's suites
  # run far faster. (A test's own code stays at -O0: tests/CMakeLists.txt.)
  add_compile_options(-O1)
  add_link_options(-fsanitize=address,undefined)
endif()
