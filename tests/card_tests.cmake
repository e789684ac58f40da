add_library(namecard_test_support STATIC support/testmain.cpp support/fakedialoghost.h
            support/cardfixture.h)
target_include_directories(namecard_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(namecard_test_support PUBLIC namecard_runtime GTest::gtest)

namecard_add_test(test_runtime SOURCES test_runtime.cpp LIBS namecard_test_support)
namecard_add_test(test_card_composition SOURCES test_card_composition.cpp
                  LIBS namecard_card namecard_test_support)
namecard_add_test(test_card_export SOURCES test_card_export.cpp
                  LIBS namecard_card namecard_test_support)
