# The simulated program's scripted live input.
veltrix_add_test(NAME tst_inputscript
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_inputscript.cpp
  LIBS veltrix_boardsim veltrix_app)
