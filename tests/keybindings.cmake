# Key bindings, mode options, restore and the weight-level and debug tables:
# the window's decisions as pure tables.
veltrix_add_test(NAME tst_bindingtables
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bindingtables.cpp
  LIBS veltrix_app)
