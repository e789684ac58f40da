namecard_add_test(test_main_window SOURCES test_main_window.cpp
                  LIBS namecard_window_test_support Qt6::Test)
