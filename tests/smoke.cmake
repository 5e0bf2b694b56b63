veltrix_add_test(NAME tst_build SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_build.cpp LIBS Qt5::Core)
