# The twelve 1P/2P turntable boxes of the six mode pages.
veltrix_add_test(NAME tst_form_turntable
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_form_turntable.cpp ${CMAKE_CURRENT_LIST_DIR}/formtestsupport.h
  LIBS veltrix_form veltrix_resources Qt5::Widgets Qt5::Svg)
set_target_properties(tst_form_turntable PROPERTIES AUTOUIC OFF)
