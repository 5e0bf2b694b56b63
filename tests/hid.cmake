veltrix_add_test(NAME tst_hidio SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hidio.cpp
  LIBS veltrix_device veltrix_hidsim)
veltrix_add_test(NAME tst_scan SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scan.cpp
  LIBS veltrix_device veltrix_hidsim)
veltrix_add_test(NAME tst_hotplug SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hotplug.cpp
  LIBS veltrix_platform veltrix_udev veltrix_device veltrix_hidsim)
