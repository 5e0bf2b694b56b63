veltrix_add_test(NAME tst_aes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_aes.cpp LIBS veltrix_device)
veltrix_add_test(NAME tst_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frame.cpp LIBS veltrix_device)
veltrix_add_test(NAME tst_models SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_models.cpp LIBS veltrix_device)
veltrix_add_test(NAME tst_protocolkeys SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_protocolkeys.cpp LIBS veltrix_device)
