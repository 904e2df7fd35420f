# The Debian package: the programs, their manual pages and completion, the
# desktop entry and the icon, installed under /usr. dpkg-shlibdeps (package
# dpkg-dev) declares the libraries the programs link to.
set(CPACK_PACKAGE_NAME tovan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tovan developers")
set(CPACK_PACKAGE_CONTACT "Tovan developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware update utility for T7W and M5K devices")
set(CPACK_PACKAGE_DESCRIPTION "Sends firmware update images to T7W and M5K devices over serial ports.
Tovan is the desktop utility; tovan-cli sends to many ports at once from
scripts, and tovan-sim plays the device on a pseudo-terminal.")
set(CPACK_STRIP_FILES ON)

if(NOT WIN32)
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET Tovan)
  # The dialogs are laid out in the metrics of the IPA P Gothic font.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)
endif()

include(CPack)
