# The window's firmware upgrade: the acceptance rule on its own, and the
# whole flow in the real window against simulated boards.
veltrix_add_test(NAME tst_firmwareacceptance
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_firmwareacceptance.cpp
  LIBS veltrix_app)
veltrix_add_test(NAME tst_upgraderun
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_upgraderun.cpp
  LIBS veltrix_app)

foreach(name tst_firmwarewindow tst_firmwarereboot)
  veltrix_add_test(NAME ${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${CMAKE_CURRENT_LIST_DIR}/firmwarewindowfixture.h
            ${CMAKE_CURRENT_LIST_DIR}/connectedwindowfixture.h ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
            ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp
    LIBS veltrix_app veltrix_resources veltrix_device veltrix_boardsim veltrix_hidsim Qt5::Widgets Qt5::Svg)
  set_target_properties(${name} PROPERTIES AUTOUIC OFF)
endforeach()
