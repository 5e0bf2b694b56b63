# The window's captions in the chosen language, from a captioned test pack.
veltrix_add_test(NAME tst_language
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_language.cpp ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
          ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp
  LIBS veltrix_app veltrix_resources veltrix_device veltrix_hidsim Qt5::Widgets Qt5::Svg)
set_target_properties(tst_language PROPERTIES AUTOUIC OFF)
