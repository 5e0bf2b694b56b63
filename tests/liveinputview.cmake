# The key-test view's decisions and the supply read-outs' conversion, over
# plain values.
veltrix_add_test(NAME tst_liveinputview
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_liveinputview.cpp
  LIBS veltrix_app)
veltrix_add_test(NAME tst_supplyvoltage
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_supplyvoltage.cpp
  LIBS veltrix_app)
