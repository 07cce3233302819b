# The Debian package: `cpack -G DEB` in a build folder. Files go under /usr;
# the shared-library dependencies are computed from what the binary links.
set(CPACK_PACKAGE_NAME vextramo)
set(CPACK_PACKAGE_VENDOR "The Vextramo developers")
set(CPACK_PACKAGE_CONTACT "The Vextramo developers <dev@vextramo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tabbed web browser with tab groups")
set(CPACK_PACKAGE_DESCRIPTION
  "Vextramo keeps many pages open as tabs along the bottom of one window and
works with tab groups: named, stored lists of pages saved from the open tabs,
opened again in one step, edited, renamed, deleted, and carried to other
machines as .tbg files. It runs on GTK 3 with WebKitGTK.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vextramo.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# TLS for web pages, the Chinese fonts of the user interface and the
# libraries loaded when first used (the link check's HTTP library, the
# imports' HTML and JSON readers) are not linked, so they are named here; the
# mail client hand-off and the web process sandbox are wanted but not required.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "glib-networking, fonts-noto-cjk, libsoup-3.0-0, libxml2, libjson-glib-1.0-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, bubblewrap, xdg-dbus-proxy")
include(CPack)
