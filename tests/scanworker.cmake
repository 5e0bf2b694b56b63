# Scan passes against workers serving the same boards, and the exchange gate
# that keeps them apart.
veltrix_add_test(NAME tst_scanworker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scanworker.cpp ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  LIBS veltrix_device veltrix_hidsim)
