# The application shell's foundation: busy overlay, dialogs, platform
# stand-ins (single-instance guard, DPI setting, restarter) and the kit.
veltrix_add_test(NAME tst_loadingform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loadingform.cpp
  LIBS veltrix_app)
veltrix_add_test(NAME tst_dialogs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs.cpp
  LIBS veltrix_app)
veltrix_add_test(NAME tst_platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_platform.cpp
  LIBS veltrix_platform)
veltrix_add_test(NAME tst_kit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_kit.cpp
  LIBS veltrix_kit)
