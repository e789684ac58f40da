# The pictures module's sources: the decoders of the rarer avatar formats, with the libraries
# they are built on. Also compiled into the fuzz target (tests/fuzz), which calls them directly.
set(NAMECARD_PICTURES_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/heifdecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picturesmodule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/svgdecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/svgsanitizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiffdecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webpdecoder.cpp)

find_package(TIFF REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
find_package(PkgConfig REQUIRED)
pkg_check_modules(NAMECARD_WEBP REQUIRED IMPORTED_TARGET GLOBAL libwebp libwebpdemux)
pkg_check_modules(NAMECARD_HEIF REQUIRED IMPORTED_TARGET GLOBAL libheif)
set(NAMECARD_PICTURES_LIBRARIES TIFF::TIFF Qt6::Svg Qt6::Gui PkgConfig::NAMECARD_WEBP
  PkgConfig::NAMECARD_HEIF)
