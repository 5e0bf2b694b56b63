# What the window shows of a board: the colour conversions, the layout by
# device model and the refresh of the controls from the workers' records.
veltrix_add_test(NAME tst_colourconversion
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_colourconversion.cpp
  LIBS veltrix_app)
veltrix_add_test(NAME tst_devicelayout
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_devicelayout.cpp
  LIBS veltrix_app)
veltrix_add_test(NAME tst_refreshrules
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_refreshrules.cpp
  LIBS veltrix_app)

set(veltrix_view_window_sources
  ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h ${CMAKE_CURRENT_LIST_DIR}/windowrecordfixture.h
  ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp)
set(veltrix_view_window_libs
  veltrix_app veltrix_resources veltrix_device veltrix_hidsim Qt5::Widgets Qt5::Svg)
veltrix_add_test(NAME tst_windowlayout
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowlayout.cpp ${veltrix_view_window_sources}
  LIBS ${veltrix_view_window_libs})
set_target_properties(tst_windowlayout PROPERTIES AUTOUIC OFF)
veltrix_add_test(NAME tst_windowrefresh
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowrefresh.cpp ${CMAKE_CURRENT_LIST_DIR}/refreshexpectations.h
          ${veltrix_view_window_sources}
  LIBS ${veltrix_view_window_libs} veltrix_boardsim)
set_target_properties(tst_windowrefresh PROPERTIES AUTOUIC OFF)
