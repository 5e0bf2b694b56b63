# The two programs: the same main, linked either with hidapi-hidraw and the
# udev device-change source (the product) or with the simulated bus and its
# device-change source (veltrixoptions-simulated).
if(TARGET veltrix_app)
  add_executable(veltrixoptions
    ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/variant/productvariant.cpp)
  target_link_libraries(veltrixoptions PRIVATE
    veltrix_app veltrix_resources veltrix_device veltrix_udev PkgConfig::HIDAPI_HIDRAW Qt5::Svg)

  add_executable(veltrixoptions-simulated
    ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/variant/simulatedvariant.cpp)
  target_link_libraries(veltrixoptions-simulated PRIVATE
    veltrix_app veltrix_resources veltrix_device veltrix_hidsim Qt5::Svg)
endif()
