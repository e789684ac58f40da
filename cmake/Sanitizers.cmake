# -DNAMECARD_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer.
option(NAMECARD_SANITIZE "Build with ASan and UBSan" OFF)
if(NAMECARD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # Line tables are all a sanitizer report needs, and far cheaper to build than full debug data.
  add_compile_options(-g1)
  add_link_options(-fsanitize=address,undefined)
endif()
