# The key-test view and the supply read-outs of the real window against
# simulated boards (tests/connectedwindowfixture.h).
veltrix_add_test(NAME tst_liveinputwindow
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_liveinputwindow.cpp
          ${CMAKE_CURRENT_LIST_DIR}/connectedwindowfixture.h
          ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
          ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
          ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp
  LIBS veltrix_app veltrix_resources veltrix_device veltrix_boardsim veltrix_hidsim Qt5::Widgets Qt5::Svg)
set_target_properties(tst_liveinputwindow PROPERTIES AUTOUIC OFF)

# Not a test: renders the key-test view, the plot dialog and the window in
# Chinese for scripts/screenshots.
add_executable(liveinputscreenshots ${CMAKE_CURRENT_LIST_DIR}/liveinputscreenshots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenshotsupport.cpp ${CMAKE_CURRENT_LIST_DIR}/screenshotsupport.h
  ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp)
target_link_libraries(liveinputscreenshots PRIVATE
  veltrix_app veltrix_resources veltrix_device veltrix_boardsim veltrix_hidsim Qt5::Widgets Qt5::Svg)
target_compile_definitions(liveinputscreenshots PRIVATE VELTRIX_TEST_DATA_DIR="${VELTRIX_TEST_DATA_DIR}")
set_target_properties(liveinputscreenshots PROPERTIES AUTOUIC OFF)
