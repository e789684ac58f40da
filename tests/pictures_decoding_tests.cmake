# Decoding avatar pictures: right pixels, bounded cost, and the hostile files that used to hurt.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)

add_library(namecard_picture_files STATIC support/picturefiles.cpp support/picturefiles.h)
target_include_directories(namecard_picture_files PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(namecard_picture_files PUBLIC Qt6::Core PRIVATE PNG::PNG JPEG::JPEG)

namecard_add_test(test_picture_decoding SOURCES test_picture_decoding.cpp
                  LIBS namecard_pictures namecard_picture_files PNG::PNG ${STB_LIBRARY}
                  GTest::gtest_main)
namecard_add_test(test_hostile_pictures SOURCES test_hostile_pictures.cpp
                  LIBS namecard_test_main namecard_picture_files PNG::PNG)
namecard_add_test(test_safe_save SOURCES test_safe_save.cpp
                  LIBS namecard_pictures GTest::gtest_main)
# Making a 50-MP test file pixel by pixel is slow in an instrumented debug build; the maker is
# test scaffolding, not code under test.
if(NAMECARD_SANITIZE)
  target_compile_options(namecard_picture_files PRIVATE -O2 -fno-sanitize=all)
endif()
