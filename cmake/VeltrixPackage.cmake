# The Debian package of the product, made by CPack (scripts/package builds
# the "package" preset and checks the result). The package holds the
# "program" and "data" install components; "simulated" is excluded from
# every full install.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrixoptions)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELTRIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for VELTRIX rhythm-game controllers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared libraries from dpkg-shlibdeps, plus what Qt loads at run time and
# dpkg-shlibdeps cannot see: the SVG image and icon plugins, which draw the
# window's SVG images.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5svg5")
# A CJK font for the Chinese texts, and udev, which applies the rule.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, udev")
# The Wayland platform plugin: without it Qt runs the window through XWayland.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qtwayland5")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_PACKAGE_DESCRIPTION
  "veltrixoptions sets up a VELTRIX rhythm-game controller with one board or
two (1P and 2P): it finds the boards, reads their whole configuration and
writes every change at once, confirming each write or reporting its
failure. It shows the keys, turntable and supply voltage live, binds
keyboard keys, switches the game mode and the 1P/2P role, restores
factory defaults and upgrades the firmware.

A udev rule lets the logged-in user open the boards without root.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/dist/linux/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
