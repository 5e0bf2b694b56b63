# The main window's main road: the window's decisions without widgets, the
# device list and connection with the result dispatch, and the write cycle,
# all but the first against the real workers and scan thread on the
# simulated bus (tests/connectedwindowfixture.h).
veltrix_add_test(NAME tst_windowlogic
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowlogic.cpp
  LIBS veltrix_app veltrix_device veltrix_hidsim)

set(veltrix_connected_window_sources
  ${CMAKE_CURRENT_LIST_DIR}/connectedwindowfixture.h
  ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
  ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  ${CMAKE_CURRENT_LIST_DIR}/refreshexpectations.h
  ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp)
set(veltrix_connected_window_libs
  veltrix_app veltrix_resources veltrix_device veltrix_boardsim veltrix_hidsim Qt5::Widgets Qt5::Svg)

foreach(name tst_windowconnection tst_windowhotplug tst_windowwrite)
  veltrix_add_test(NAME ${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${veltrix_connected_window_sources}
    LIBS ${veltrix_connected_window_libs})
  set_target_properties(${name} PROPERTIES AUTOUIC OFF)
endforeach()

# Not a test: renders the real window for scripts/screenshots.
add_executable(windowscreenshots ${CMAKE_CURRENT_LIST_DIR}/windowscreenshots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenshotsupport.cpp ${CMAKE_CURRENT_LIST_DIR}/screenshotsupport.h
  ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp)
target_link_libraries(windowscreenshots PRIVATE ${veltrix_connected_window_libs})
set_target_properties(windowscreenshots PROPERTIES AUTOUIC OFF)
