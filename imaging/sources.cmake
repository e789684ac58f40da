# The imaging library's sources, also compiled into the fuzz target (tests/fuzz).
set(NAMECARD_IMAGING_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/avatarframes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmpreader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boxreducer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/coveringpicture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decoderequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/embeddedtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formatdecoders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gifwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helperdecoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpegheader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpegwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picturedecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictureformats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictureplan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pngreader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stillwriters.cpp)

# The libraries the decoders are built on, for the library and the fuzz target alike. Those of
# the rarer formats are the pictures module's (modules/pictures/sources.cmake).
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
# The card's PNG files are deflated by libdeflate: several times faster than zlib, as small.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
set(NAMECARD_IMAGING_LIBRARIES PNG::PNG GIF::GIF JPEG::JPEG ZLIB::ZLIB PkgConfig::LIBDEFLATE)
