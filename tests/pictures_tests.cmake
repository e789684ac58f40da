# The built-in pictures: the committed files' formats and layout, and a fresh generator run that
# must give the same bytes.
if(NOT TARGET GIF::GIF)
  find_package(GIF REQUIRED)
endif()

namecard_add_test(test_builtin_pictures
  SOURCES test_builtin_pictures.cpp
  LIBS Qt6::Gui GIF::GIF)
target_compile_definitions(test_builtin_pictures PRIVATE
  NAMECARD_PICTURES_DIR="${PROJECT_SOURCE_DIR}/assets/pictures"
  NAMECARD_MAKE_PICTURES="$<TARGET_FILE:make_pictures>")
add_dependencies(test_builtin_pictures make_pictures)
