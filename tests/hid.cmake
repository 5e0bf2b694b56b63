veltrix_add_test(NAME tst_hidio SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hidio.cpp
  LIBS veltrix_device veltrix_hidsim)
veltrix_add_test(NAME tst_scan SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scan.cpp
  LIBS veltrix_device veltrix_hidsim)
# A widget test: the sanitizer pass needs full allocation stacks to tell Qt's
# own start-up leak from ours.
veltrix_add_test(NAME tst_hotplug SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hotplug.cpp
  LIBS veltrix_platform veltrix_udev veltrix_device veltrix_hidsim
  ENV "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0"
      "LSAN_OPTIONS=suppressions=${VELTRIX_TEST_DATA_DIR}/hid/lsan-gui.supp:print_suppressions=0")
