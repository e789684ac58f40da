# The background tune: the committed file, how it renders, and the player that loops it.
namecard_add_test(background_tune_tests SOURCES test_background_tune.cpp LIBS namecard_runtime)
target_compile_definitions(background_tune_tests PRIVATE
  NAMECARD_TUNE_FILE="${PROJECT_SOURCE_DIR}/assets/tune/背景曲.mid"
  NAMECARD_MAKE_TUNE="$<TARGET_FILE:make_tune>")
add_dependencies(background_tune_tests make_tune)
