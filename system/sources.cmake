# The system library's sources, also compiled into the fuzz target (tests/fuzz).
set(NAMECARD_SYSTEM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/foldersaver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helperprocess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/privatemodule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qtsettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/savecalls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/savemessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/saveprotocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/untrustedtext.cpp)
