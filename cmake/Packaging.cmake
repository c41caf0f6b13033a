# The Debian package of everything the install rules install: `cpack -G DEB` in the build folder
# makes zelresize_VERSION-RELEASE_ARCH.deb there; scripts/package makes it and checks it.

set(ZEL_PACKAGE_MAINTAINER "ZelResize maintainers <maintainers@users.noreply.c-seed-7e20b8fd.example>"
    CACHE STRING "Name and address of the Debian package's maintainer")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelresize)
set(CPACK_PACKAGE_VENDOR "The ZelResize developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch-resizes the pictures of an album")
# Debian shows the description as written: lines of fewer than 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "ZelResize makes smaller or larger copies of every picture of an album in one\n"
  "go. An album is a Zel file that lists pictures with a caption and a rotation\n"
  "code each; each picture is turned by its code, resized by nearest neighbour,\n"
  "bilinear, cubic or Lanczos resampling, and written as a numbered JPEG or BMP\n"
  "file, with a new album that lists them.\n"
  "\n"
  "The package holds the desktop program zelresize (Qt 6, in Japanese), the\n"
  "command-line program zelresize-cli, and decoder plug-ins for PNG, GIF, WebP,\n"
  "TIFF, HEIF, AVIF and camera raw pictures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders as Debian wants them, whatever the umask of whoever makes the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs and plug-ins link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's standard buttons in Japanese, and a Japanese face for the windows' text: without them the
# programs still run, the buttons in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-ipafont-gothic | fonts-vlgothic | fonts-noto-cjk")

# What Debian asks of every package's documentation folder.
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelresize)
# The package's own changelog belongs to the package, not to an installed tree.
set(CPACK_ZEL_CHANGELOG ${PROJECT_SOURCE_DIR}/resources/debian/changelog.in)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianFiles.cmake)

include(CPack)
