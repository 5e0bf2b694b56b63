# The device worker: its record, the live-input bookkeeping and the jobs,
# against the simulated bus.
veltrix_add_test(NAME tst_liveinput
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_liveinput.cpp
  LIBS veltrix_device)
veltrix_add_test(NAME tst_workerrecord
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_workerrecord.cpp
  LIBS veltrix_device)
veltrix_add_test(NAME tst_worker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_worker.cpp ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  LIBS veltrix_device veltrix_hidsim)
veltrix_add_test(NAME tst_workerhandover
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_workerhandover.cpp ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  LIBS veltrix_device veltrix_hidsim)
veltrix_add_test(NAME tst_workerpoll
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_workerpoll.cpp ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  LIBS veltrix_device veltrix_hidsim)
