# Firmware files for the simulated boards and the simfirmware tool.
veltrix_add_test(NAME tst_simfirmware
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_simfirmware.cpp ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  LIBS veltrix_device veltrix_hidsim)
target_compile_definitions(tst_simfirmware PRIVATE VELTRIX_SIMFIRMWARE_TOOL="$<TARGET_FILE:simfirmware>")
add_dependencies(tst_simfirmware simfirmware)
