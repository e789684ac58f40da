# Fakes and fixtures; a main that makes the application, and one for window tests that also
# prepares the web engine as the program does.
add_library(namecard_test_support INTERFACE support/fakedialoghost.h support/cardfixture.h
            support/localwindowoptions.h)
target_include_directories(namecard_test_support INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(namecard_test_support INTERFACE namecard_card GTest::gtest)

add_library(namecard_test_main STATIC support/testmain.cpp)
target_link_libraries(namecard_test_main PUBLIC namecard_test_support)

add_library(namecard_window_test_main STATIC support/testmain.cpp)
target_compile_definitions(namecard_window_test_main PRIVATE NAMECARD_WINDOW_TESTS)
target_link_libraries(namecard_window_test_main PUBLIC namecard_test_support namecard_ui)

namecard_add_test(test_runtime SOURCES test_runtime.cpp LIBS namecard_test_main)
namecard_add_test(test_card_composition SOURCES test_card_composition.cpp
                  LIBS namecard_test_main)
namecard_add_test(test_card_export SOURCES test_card_export.cpp
                  LIBS namecard_test_main)
