# Keyboard keys: the scan-code table, the key names, the native key layer
# and the key-capture dialog.
veltrix_add_test(NAME tst_keycodes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_keycodes.cpp
  LIBS veltrix_platform)
