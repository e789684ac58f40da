# The application icon for the desktop's icon theme: the committed PNGs and SVG against the window
# icon's design, and a fresh generator run that must give the same bytes.
find_package(Qt6 REQUIRED COMPONENTS Svg)

namecard_add_test(test_app_icons
  SOURCES test_app_icons.cpp
  LIBS Qt6::Gui Qt6::Svg)
target_compile_definitions(test_app_icons PRIVATE
  NAMECARD_PICTURES_DIR="${PROJECT_SOURCE_DIR}/assets/pictures"
  NAMECARD_MAKE_PICTURES="$<TARGET_FILE:make_pictures>")
add_dependencies(test_app_icons make_pictures)
