# The imaging library's sources, also compiled into the fuzz target (tests/fuzz).
set(NAMECARD_IMAGING_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gifwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpegheader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picturedecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictureplan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pngreader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantizer.cpp)
