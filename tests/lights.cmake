# Light colours, styles and power: the colour-picker seam, which board a
# light control edits, and the light page of the connected window.
veltrix_add_test(NAME tst_colourpicker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_colourpicker.cpp ${CMAKE_CURRENT_LIST_DIR}/colourpickertestsupport.h
  LIBS veltrix_app)
veltrix_add_test(NAME tst_lighttargets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lighttargets.cpp
  LIBS veltrix_app)
