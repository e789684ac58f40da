# Fakes, fixtures and a main that makes the application; window tests get one that also prepares
# the web engine as the program does.
add_library(namecard_test_support STATIC support/testmain.cpp support/fakedialoghost.h
            support/cardfixture.h)
target_include_directories(namecard_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(namecard_test_support PUBLIC namecard_runtime GTest::gtest)

add_library(namecard_window_test_support STATIC support/testmain.cpp)
target_compile_definitions(namecard_window_test_support PRIVATE NAMECARD_WINDOW_TESTS)
target_link_libraries(namecard_window_test_support PUBLIC namecard_test_support namecard_ui)

namecard_add_test(test_runtime SOURCES test_runtime.cpp LIBS namecard_test_support)
namecard_add_test(test_card_composition SOURCES test_card_composition.cpp
                  LIBS namecard_card namecard_test_support)
namecard_add_test(test_card_export SOURCES test_card_export.cpp
                  LIBS namecard_card namecard_test_support)
