namecard_add_test(test_main_window SOURCES test_main_window.cpp
                  LIBS namecard_window_test_main Qt6::Test Qt6::WebEngineWidgets)
namecard_add_test(test_start_and_tune SOURCES test_start_and_tune.cpp
                  LIBS namecard_window_test_main Qt6::Test)
# The start order once more under a window manager, on a display of its own so that the other
# window tests keep a bare one.
add_test(NAME test_start_under_window_manager
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24"
                 ${CMAKE_CURRENT_SOURCE_DIR}/support/with-openbox.sh
                 $<TARGET_FILE:test_start_and_tune> --gtest_filter=*OnScreen*)
