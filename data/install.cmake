# Install rules (make install, and debian/rules for the Debian package).
#
# Installed layout, below the prefix:
#   bin/scorch                            the program, on the PATH
#   libexec/scorch/wavegain               its ReplayGain tool, found by Scorch alone
#   share/scorch/Language/*.lng           the language files
#   share/applications/scorch.desktop     the menu entry
#   share/icons/hicolor/scalable/apps/    the icon, and as PNG in share/icons/hicolor/NxN/apps/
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
# as Debian has them. scorch(1) gets its list of the scorch.ini keys made afresh from the
# table of keys (settings/model/settingsmanual.h), so it names every key the program reads.
set(SCORCH_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/scorch)
set(SCORCH_LIBEXEC_DIR ${CMAKE_INSTALL_FULL_LIBEXECDIR}/scorch)
set(_man ${CMAKE_CURRENT_BINARY_DIR}/data/man)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/scorch.1 ${_man}/scorch.1.in @ONLY)
add_custom_command(OUTPUT ${_man}/scorch.1
  COMMAND scorch-settings-manual ${_man}/scorch.1.in ${_man}/scorch.1
  DEPENDS scorch-settings-manual ${_man}/scorch.1.in
  VERBATIM)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/scorch-wavegain.1 ${_man}/scorch-wavegain.1 @ONLY)
set(_man_pages)
foreach(_page scorch.1 scorch-wavegain.1)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/data/man/${_page}.gz
    COMMAND gzip -9 -n -f -k ${_page}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/data/man/${_page}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/data/man
    VERBATIM)
  list(APPEND _man_pages ${CMAKE_CURRENT_BINARY_DIR}/data/man/${_page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${_man_pages})

# The icon as PNG beside the SVG, for the icon theme's fixed sizes and for desktops that
# draw no SVG, rendered from the SVG by rsvg-convert.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(SCORCH_ICON_SIZES 16 22 24 32 48 64 128 256)
set(_icons ${CMAKE_CURRENT_BINARY_DIR}/data/icons)
set(_icon_files)
foreach(_size ${SCORCH_ICON_SIZES})
  add_custom_command(OUTPUT ${_icons}/${_size}/scorch.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_icons}/${_size}
    COMMAND ${RSVG_CONVERT} --width ${_size} --height ${_size} --format png
            --output ${_icons}/${_size}/scorch.png ${CMAKE_CURRENT_SOURCE_DIR}/data/scorch.svg
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/scorch.svg
    VERBATIM)
  list(APPEND _icon_files ${_icons}/${_size}/scorch.png)
endforeach()
add_custom_target(icons ALL DEPENDS ${_icon_files})

install(TARGETS scorch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS wavegain RUNTIME DESTINATION ${SCORCH_LIBEXEC_SUBDIR})
install(DIRECTORY Language DESTINATION ${SCORCH_DATA_SUBDIR})
install(FILES data/scorch.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/scorch.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(_size ${SCORCH_ICON_SIZES})
  install(FILES ${_icons}/${_size}/scorch.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/data/${SCORCH_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
