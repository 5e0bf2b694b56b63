# Exchanges with boards that other handles talk to as well: scan passes
# against workers serving the same boards, and the worker's own exchange
# against replies meant for another handle.
veltrix_add_test(NAME tst_scanworker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scanworker.cpp ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  LIBS veltrix_device veltrix_hidsim)
veltrix_add_test(NAME tst_workerexchange
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_workerexchange.cpp ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  LIBS veltrix_device veltrix_hidsim)
