# The application shell: the main window after construction and its wiring,
# start-up and restart through main's two halves, and the simulated program
# started as a process. The window tests run against the simulated bus.
set(veltrix_window_test_libs
  veltrix_app veltrix_resources veltrix_device veltrix_hidsim Qt5::Widgets Qt5::Svg)
set(veltrix_simulated_variant ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp)

veltrix_add_test(NAME tst_mainwindow
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindow.cpp ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
          ${CMAKE_CURRENT_LIST_DIR}/connectedwindowfixture.h ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
          ${veltrix_simulated_variant}
  LIBS ${veltrix_window_test_libs} veltrix_boardsim)
set_target_properties(tst_mainwindow PROPERTIES AUTOUIC OFF)

veltrix_add_test(NAME tst_startup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_startup.cpp ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
          ${veltrix_simulated_variant}
  LIBS ${veltrix_window_test_libs})

if(TARGET veltrixoptions-simulated)
  veltrix_add_test(NAME tst_smoke
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_smoke.cpp
    LIBS Qt5::Core)
  target_compile_definitions(tst_smoke PRIVATE
    VELTRIX_SIMULATED_PROGRAM="$<TARGET_FILE:veltrixoptions-simulated>")
  add_dependencies(tst_smoke veltrixoptions-simulated)
endif()
