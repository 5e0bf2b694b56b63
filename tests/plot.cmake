# The plot test dialog, alone and opened from the window.
veltrix_add_test(NAME tst_dialogplot
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogplot.cpp ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
          ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp
  LIBS veltrix_app veltrix_resources veltrix_device veltrix_hidsim Qt5::Widgets Qt5::Svg)
set_target_properties(tst_dialogplot PROPERTIES AUTOUIC OFF)
