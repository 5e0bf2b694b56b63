# The editing controls through the connected window (after mainroad.cmake,
# whose connected-window sources they share): global and per-mode controls,
# the per-mode boxes, and the light page.
foreach(name tst_windowcontrols tst_windowmodeboxes tst_windowlights)
  veltrix_add_test(NAME ${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${CMAKE_CURRENT_LIST_DIR}/controlswindowsupport.h
            ${CMAKE_CURRENT_LIST_DIR}/colourpickertestsupport.h ${veltrix_connected_window_sources}
    LIBS ${veltrix_connected_window_libs})
  set_target_properties(${name} PROPERTIES AUTOUIC OFF)
endforeach()
