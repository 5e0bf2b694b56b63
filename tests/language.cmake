# The window's captions in the chosen language, from a captioned test pack.
veltrix_add_test(NAME tst_language
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_language.cpp ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
          ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp
  LIBS veltrix_app veltrix_resources veltrix_device veltrix_hidsim Qt5::Widgets Qt5::Svg)
set_target_properties(tst_language PROPERTIES AUTOUIC OFF)

# The same pack in a connected window: tips and the E1/E4 caption.
veltrix_add_test(NAME tst_languagetips
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_languagetips.cpp
          ${CMAKE_CURRENT_LIST_DIR}/connectedwindowfixture.h
          ${CMAKE_CURRENT_LIST_DIR}/mainwindowtestsupport.h
          ${CMAKE_CURRENT_LIST_DIR}/workertestsupport.h
          ${PROJECT_SOURCE_DIR}/app/variant/simulatedvariant.cpp
  LIBS veltrix_app veltrix_resources veltrix_device veltrix_boardsim veltrix_hidsim Qt5::Widgets Qt5::Svg)
set_target_properties(tst_languagetips PROPERTIES AUTOUIC OFF)
