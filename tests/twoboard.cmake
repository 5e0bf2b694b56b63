# The two-board flows: the comparison of two boards' records, the wait loop
# the flows run in, and the window's comparison, role and mode-switch flows
# against the simulated bus.
veltrix_add_test(NAME tst_boardsync
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardsync.cpp
  LIBS veltrix_app veltrix_device veltrix_hidsim)
veltrix_add_test(NAME tst_flowdecisions
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_flowdecisions.cpp
  LIBS veltrix_app veltrix_device)
veltrix_add_test(NAME tst_waitloop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_waitloop.cpp
  LIBS veltrix_platform)

set(veltrix_twoboard_window_libs
  veltrix_app veltrix_resources veltrix_device veltrix_hidsim Qt5::Widgets Qt5::Svg)
set(veltrix_twoboard_variant ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp)
veltrix_add_test(NAME tst_flowlock
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_flowlock.cpp ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
          ${veltrix_twoboard_variant}
  LIBS ${veltrix_twoboard_window_libs})
set_target_properties(tst_flowlock PROPERTIES AUTOUIC OFF)
