# The window's firmware upgrade: the acceptance rule on its own, and the
# whole flow in the real window against simulated boards.
veltrix_add_test(NAME tst_firmwareacceptance
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_firmwareacceptance.cpp
  LIBS veltrix_app)
veltrix_add_test(NAME tst_upgraderun
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_upgraderun.cpp
  LIBS veltrix_app)
