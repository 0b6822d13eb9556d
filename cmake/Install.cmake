# What `cmake --install` (and `make install PREFIX=...`) puts under the
# prefix: the program and its two tools in bin/, and on Linux the desktop
# entry, the icon at every size of the icon theme and scalable, the AppStream
# metadata, the udev rule for /dev/uinput (where udev does not read it), the
# manual pages and the licence.
include_guard(GLOBAL)
include(GNUInstallDirs)

foreach(program IN ITEMS penrelay penrelay-trace penrelay-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND TARGET penrelay)
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/penrelay.png DESTINATION ${icons}/32x32/apps)
  foreach(size IN ITEMS 48x48 64x64 128x128 256x256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/${size}/penrelay.png DESTINATION ${icons}/${size}/apps)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/scalable/penrelay.svg DESTINATION ${icons}/scalable/apps)
  # Named after the component it describes, as AppStream wants.
  install(FILES ${PROJECT_SOURCE_DIR}/resources/penrelay.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.penrelay.penrelay.metainfo.xml)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/penrelay.1 ${PROJECT_SOURCE_DIR}/docs/man/penrelay-trace.1
    ${PROJECT_SOURCE_DIR}/docs/man/penrelay-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Access to /dev/uinput is a step of its own (make install-uinput-access,
  # the package penrelay-uinput-access): installing the program grants none,
  # so the rule goes where udev does not look.
  install(FILES ${PROJECT_SOURCE_DIR}/resources/70-penrelay-uinput.rules
    DESTINATION ${CMAKE_INSTALL_DATADIR}/penrelay)
  # The entry starts the program by its full path, so that it works for any
  # prefix, also one whose bin/ is not on PATH; the prefix is known only when
  # installing (cmake --install --prefix).
  install(CODE "
    set(PENRELAY_DESKTOP_TEMPLATE [==[${PROJECT_SOURCE_DIR}/resources/penrelay.desktop]==])
    set(PENRELAY_DESKTOP_STAGING [==[${PROJECT_BINARY_DIR}/install-staging]==])
    set(PENRELAY_DESKTOP_BINDIR [==[${CMAKE_INSTALL_BINDIR}]==])
    set(PENRELAY_DESKTOP_APPLICATIONS [==[${CMAKE_INSTALL_DATADIR}/applications]==])
    include([==[${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake]==])
  ")
endif()
