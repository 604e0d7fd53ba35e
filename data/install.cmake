# Install rules and the Debian package (make install, make package).
#
# Installed layout, below the prefix:
#   bin/scorch                            the program, on the PATH
#   libexec/scorch/wavegain               its ReplayGain tool, found by Scorch alone
#   share/scorch/Language/*.lng           the language files
#   share/applications/scorch.desktop     the menu entry
#   share/icons/hicolor/scalable/apps/    the icon
#   share/metainfo/                       the AppStream metainfo
#   share/man/man1/                       scorch(1) and scorch-wavegain(1)
# Scorch tells this layout from its executable's folder (platform/core/folders.cpp): the
# paths below the prefix are compiled in, so an installed tree may be moved as a whole.
include(GNUInstallDirs)

set(SCORCH_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/scorch)
set(SCORCH_LIBEXEC_SUBDIR ${CMAKE_INSTALL_LIBEXECDIR}/scorch)
file(RELATIVE_PATH _bin ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_BINDIR})
file(RELATIVE_PATH _data ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_DATADIR}/scorch)
file(RELATIVE_PATH _libexec ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/scorch)
# Only the file that decides the folders needs them: changing the prefix rebuilds nothing else.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/platform/core/folders.cpp PROPERTIES COMPILE_DEFINITIONS
  "SCORCH_INSTALL_BINDIR=\"${_bin}\";SCORCH_INSTALL_DATADIR=\"${_data}\";SCORCH_INSTALL_LIBEXECDIR=\"${_libexec}\"")

# The AppStream component: its id names the metainfo file. AppStream takes a screenshot only
# by an http(s) address, and Scorch has no web site yet: until it has one, its domain is
# "scorch.invalid" (a name reserved never to resolve, so no one else's server is asked), in
# the id and in the screenshot's address. The picture is data/screenshots/main-window.png;
# set SCORCH_SCREENSHOT_URL to where it is published once it is.
set(SCORCH_APPSTREAM_ID invalid.scorch.Scorch)
set(SCORCH_SCREENSHOT_URL https://scorch.invalid/screenshots/main-window.png
    CACHE STRING "https address of the main window's screenshot in the AppStream metainfo")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/scorch.metainfo.xml
  ${CMAKE_CURRENT_BINARY_DIR}/data/${SCORCH_APPSTREAM_ID}.metainfo.xml @ONLY)

# Man pages carry the program's version and installed folders, and are installed compressed,
# as Debian has them.
set(SCORCH_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/scorch)
set(SCORCH_LIBEXEC_DIR ${CMAKE_INSTALL_FULL_LIBEXECDIR}/scorch)
set(_man_pages)
foreach(_page scorch.1 scorch-wavegain.1)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/${_page} ${CMAKE_CURRENT_BINARY_DIR}/data/man/${_page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/data/man/${_page}.gz
    COMMAND gzip -9 -n -f -k ${_page}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/data/man/${_page}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/data/man
    VERBATIM)
  list(APPEND _man_pages ${CMAKE_CURRENT_BINARY_DIR}/data/man/${_page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${_man_pages})

install(TARGETS scorch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS wavegain RUNTIME DESTINATION ${SCORCH_LIBEXEC_SUBDIR})
install(DIRECTORY Language DESTINATION ${SCORCH_DATA_SUBDIR})
install(FILES data/scorch.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/scorch.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/data/${SCORCH_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# make package: scorch_VERSION_ARCH.deb. The shared libraries' packages are found by
# dpkg-shlibdeps; cdrdao writes the discs and the xcb platform plugin opens the window
# (libqt6gui6 only recommends it). The decoders of the default templates and Qt's own
# translations are recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scorch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Scorch developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write audio CDs from music files, cue sheets and playlists")
# The synopsis is the summary above; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Scorch makes audio CDs. Drop audio files (WAV, MP3, FLAC, Ogg Vorbis,
Musepack, Monkey's Audio, WavPack, OptimFROG, Shorten, AAC, MP4), cue
sheets or playlists (M3U, PLS, XSPF, FPL) on its window: it reads
lengths and tags from the files' headers, numbers the tracks and keeps
the running length of the disc.

The burn decodes the tracks with the decoder programs set per format,
makes them CD audio, can apply ReplayGain, writes a TOC file with
CD-TEXT and has cdrdao write the disc. A cue sheet editor, disc
information, erasing rewritable discs and listing or burning from the
command line come with it.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Scorch developers <scorch@invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# FFmpeg's libraries are loaded when the first file of their formats is read, so
# dpkg-shlibdeps does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cdrdao, qt6-qpa-plugins, libavformat59, libavcodec59, libavutil57")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "lame, flac, vorbis-tools, wavpack, musepack-tools, faad, ffmpeg, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# Folders 755 and files as installed, whatever the umask of the one building the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
