# Keyboard keys: the scan-code table, the key names, the native key layer
# and the key-capture dialog.
veltrix_add_test(NAME tst_keycodes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_keycodes.cpp
  LIBS veltrix_platform)
veltrix_add_test(NAME tst_keymapdialog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_keymapdialog.cpp
  LIBS veltrix_app)

# The same dialog driven by real X key events, when Xvfb and xdotool are
# at hand; the offscreen run above skips these cases.
find_program(VELTRIX_XVFB_RUN xvfb-run)
find_program(VELTRIX_XDOTOOL xdotool)
if(VELTRIX_XVFB_RUN AND VELTRIX_XDOTOOL)
  add_test(NAME tst_keymapdialog_xvfb
    COMMAND ${VELTRIX_XVFB_RUN} -a -s "-screen 0 1024x768x24"
      ${VELTRIX_TEST_SANDBOX} $<TARGET_FILE:tst_keymapdialog> xdotoolUnderX11)
  set_tests_properties(tst_keymapdialog_xvfb PROPERTIES TIMEOUT 120 ENVIRONMENT
    "QT_QPA_PLATFORM=xcb;QT_FONT_DPI=96;QT_SCALE_FACTOR=1;QT_ENABLE_HIGHDPI_SCALING=0;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
