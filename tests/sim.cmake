veltrix_add_test(NAME tst_boardsim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardsim.cpp
  LIBS veltrix_device veltrix_hidsim)
