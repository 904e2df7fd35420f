# The Debian package: the programs, their manual pages and completion, the
# desktop entry and the icon, installed under /usr. dpkg-shlibdeps (package
# dpkg-dev) declares the libraries the programs link to.
# On Windows a zip of one folder: the programs and the read-me files.
set(CPACK_PACKAGE_NAME tovan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tovan developers")
set(CPACK_PACKAGE_CONTACT "Tovan developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware update utility for T7W and M5K devices")
set(CPACK_PACKAGE_DESCRIPTION "Sends firmware update images to T7W and M5K devices over serial ports.
Tovan is the desktop utility; tovan-cli sends to many ports at once from
scripts, and tovan-sim plays the device on a pseudo-terminal.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Tovan-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET Tovan)
  # The dialogs are laid out in the metrics of the IPA P Gothic font; Qt's
  # own Japanese texts make the file dialog speak as the rest does.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
endif()

include(CPack)
