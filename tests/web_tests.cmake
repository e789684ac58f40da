# The web view beside the card, the author page that ships with the program, and a quiet start
# of the real program.
find_package(Qt6 REQUIRED COMPONENTS Network)
# The panel is built into the test as well, to try it on its own; the window loads its module.
namecard_test_executable(test_web_panel test_web_panel.cpp ${PROJECT_SOURCE_DIR}/ui/webpanel.cpp)
target_link_libraries(test_web_panel PRIVATE namecard_window_test_main Qt6::Test Qt6::Network
                      Qt6::WebEngineWidgets GTest::gtest)
target_compile_definitions(test_web_panel PRIVATE NAMECARD_PROGRAM="$<TARGET_FILE:namecard>")
add_dependencies(test_web_panel namecard)
# Most of the time goes to waiting for pages, so the groups run side by side.
set(web_panel_groups
  "test_web_panel_fallback=WebPanelTest.APageThatCannotLoadGivesWayToTheBuiltInPage"
  "test_web_panel=WebPanelTest.*-WebPanelTest.APageThatCannotLoadGivesWayToTheBuiltInPage"
  "test_web_panel_in_window=UnconfiguredWindowTest.*"
  "test_quiet_start=QuietStart.*")
foreach(group ${web_panel_groups})
  string(REPLACE "=" ";" group ${group})
  list(GET group 0 name)
  list(GET group 1 filter)
  add_test(NAME ${name} COMMAND test_web_panel --gtest_filter=${filter})
endforeach()
