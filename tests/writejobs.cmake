# The write jobs and the firmware upgrade of the device worker, against the
# simulated bus.
veltrix_add_test(NAME tst_writejobs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_writejobs.cpp ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  LIBS veltrix_device veltrix_hidsim)
veltrix_add_test(NAME tst_firmware
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_firmware.cpp ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  LIBS veltrix_device veltrix_hidsim)
