# The web view beside the card, the author page that ships with the program, and a quiet start
# of the real program.
find_package(Qt6 REQUIRED COMPONENTS Network)
# The panel is built into the test as well, to try it on its own; the window loads its module.
namecard_add_test(test_web_panel SOURCES test_web_panel.cpp ${PROJECT_SOURCE_DIR}/ui/webpanel.cpp
                  LIBS namecard_window_test_main Qt6::Test Qt6::Network Qt6::WebEngineWidgets)
target_compile_definitions(test_web_panel PRIVATE NAMECARD_PROGRAM="$<TARGET_FILE:namecard>")
add_dependencies(test_web_panel namecard)
