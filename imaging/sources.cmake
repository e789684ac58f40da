# The imaging library's sources, also compiled into the fuzz target (tests/fuzz).
set(NAMECARD_IMAGING_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bmpreader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boxreducer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gifwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpegheader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpegwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picturedecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictureplan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pngreader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/pictures/heifdecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/pictures/svgdecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/pictures/tiffdecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/pictures/webpdecoder.cpp)

# The libraries the decoders are built on, for the library and the fuzz target alike.
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Svg)
find_package(PkgConfig REQUIRED)
pkg_check_modules(NAMECARD_WEBP REQUIRED IMPORTED_TARGET GLOBAL libwebp libwebpdemux)
pkg_check_modules(NAMECARD_HEIF REQUIRED IMPORTED_TARGET GLOBAL libheif)
set(NAMECARD_IMAGING_LIBRARIES PNG::PNG GIF::GIF JPEG::JPEG TIFF::TIFF ZLIB::ZLIB Qt6::Svg
  PkgConfig::NAMECARD_WEBP PkgConfig::NAMECARD_HEIF)
