# The form's built-in texts: translator probe, item-list invariants, initial
# choices by text and the exact error-prone texts.
veltrix_add_test(NAME tst_form_texts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_form_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/formtestsupport.h
  LIBS veltrix_form veltrix_resources Qt5::Widgets Qt5::Svg)
set_target_properties(tst_form_texts PROPERTIES AUTOUIC OFF)
