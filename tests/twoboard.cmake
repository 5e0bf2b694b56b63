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

# The flows through the real window (tests/connectedwindowfixture.h; the
# source and library lists are the main road's, tests/mainroad.cmake).
foreach(name tst_windowsync tst_windowmodeswitch tst_windowrole)
  veltrix_add_test(NAME ${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${veltrix_connected_window_sources}
    LIBS ${veltrix_connected_window_libs})
  set_target_properties(${name} PROPERTIES AUTOUIC OFF)
endforeach()

# Not a test: renders the two-board flows for scripts/screenshots.
add_executable(flowscreenshots ${CMAKE_CURRENT_LIST_DIR}/flowscreenshots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenshotsupport.cpp ${CMAKE_CURRENT_LIST_DIR}/screenshotsupport.h
  ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp)
target_link_libraries(flowscreenshots PRIVATE ${veltrix_connected_window_libs})
set_target_properties(flowscreenshots PROPERTIES AUTOUIC OFF)
# Run as a test too, so the flows it drives keep working end to end.
add_test(NAME flowscreenshots_run COMMAND ${VELTRIX_TEST_SANDBOX} $<TARGET_FILE:flowscreenshots> shots)
set_tests_properties(flowscreenshots_run PROPERTIES TIMEOUT 300 ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;QT_SCALE_FACTOR=1;QT_ENABLE_HIGHDPI_SCALING=0;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
