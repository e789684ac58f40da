namecard_add_test(test_main_window SOURCES test_main_window.cpp
                  LIBS namecard_window_test_main Qt6::Test)
