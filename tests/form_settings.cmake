# The setting boxes of the mode pages and the global pages, and the checks
# on the whole form (inventory, census, overlaps, sheets, slots by name).
foreach(form_test tst_form_settings tst_form_whole)
  veltrix_add_test(NAME ${form_test}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${form_test}.cpp ${CMAKE_CURRENT_LIST_DIR}/formtestsupport.h
    LIBS veltrix_form veltrix_resources Qt5::Widgets Qt5::Svg)
  set_target_properties(${form_test} PROPERTIES AUTOUIC OFF)
endforeach()
