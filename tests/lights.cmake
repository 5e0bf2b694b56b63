# Light colours: the colour-picker seam.
veltrix_add_test(NAME tst_colourpicker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_colourpicker.cpp ${CMAKE_CURRENT_LIST_DIR}/colourpickertestsupport.h
  LIBS veltrix_app)
