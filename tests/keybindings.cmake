# Key bindings, mode options, restore and the weight-level and debug tables:
# the window's decisions as pure tables.
veltrix_add_test(NAME tst_bindingtables
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bindingtables.cpp
  LIBS veltrix_app)

# Through the real window, its workers and scan thread on the simulated bus
# (tests/connectedwindowfixture.h).
set(veltrix_binding_window_sources
  ${CMAKE_CURRENT_LIST_DIR}/connectedwindowfixture.h
  ${CMAKE_CURRENT_LIST_DIR}/keybindingtestsupport.h
  ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
  ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
  ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp)
set(veltrix_binding_window_libs
  veltrix_app veltrix_resources veltrix_device veltrix_boardsim veltrix_hidsim Qt5::Widgets Qt5::Svg)
foreach(name tst_windowbindings tst_windowrestore)
  veltrix_add_test(NAME ${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${veltrix_binding_window_sources}
    LIBS ${veltrix_binding_window_libs})
  set_target_properties(${name} PROPERTIES AUTOUIC OFF)
endforeach()
