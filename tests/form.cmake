# The main window form: the Designer file's rules and the built form.
# Other form tests (tst_form_*.cpp) share tests/formtestsupport.h; a target
# that includes ui_veltrixoptions.h turns AUTOUIC off.
veltrix_add_test(NAME tst_form
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_form.cpp ${CMAKE_CURRENT_LIST_DIR}/formtestsupport.h
  LIBS veltrix_form veltrix_resources Qt5::Widgets Qt5::Svg)
set_target_properties(tst_form PROPERTIES AUTOUIC OFF)

# Not a test: renders the form page by page for scripts/screenshots.
add_executable(formscreenshots ${CMAKE_CURRENT_LIST_DIR}/formscreenshots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenshotsupport.cpp ${CMAKE_CURRENT_LIST_DIR}/screenshotsupport.h)
target_link_libraries(formscreenshots PRIVATE veltrix_form veltrix_resources Qt5::Widgets Qt5::Svg)
set_target_properties(formscreenshots PROPERTIES AUTOUIC OFF)
