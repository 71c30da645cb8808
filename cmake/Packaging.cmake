# Installation layout and the Debian package (`make deb`, CPack's DEB generator).
# The package is made from the build the tests ran on: `cmake --install` puts
# the programs in bin/, read-only data in share/velyra/ (the installed data
# folder the programs look in, see storage/ProgramFolders.h) and the desktop
# integration where freedesktop.org desktops look for it.
include(GNUInstallDirs)

set(VELYRA_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(VELYRA_APP_ID org.velyra.Velyra)

install(TARGETS velyra velyra-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Read-only data, in the layout of the run folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ZelOptions/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velyra/ZelOptions
        FILES_MATCHING PATTERN "*_zeloptions.conf")
# F1 shows the README's user sections.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/velyra)
file(GLOB VELYRA_PO_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/Languages/*/vlrmsgs.po)
foreach(po IN LISTS VELYRA_PO_FILES)
  get_filename_component(langdir ${po} DIRECTORY)
  get_filename_component(lang ${langdir} NAME)
  # Only the program's own catalogue: the toolkit's comes with wx3.2-i18n.
  install(FILES ${VELYRA_RUN_DIR}/Languages/${lang}/vlrmsgs.mo DESTINATION ${CMAKE_INSTALL_DATADIR}/velyra/Languages/${lang})
endforeach()

# Device access for non-root users, and the parallel-port driver at boot.
install(FILES ${PROJECT_SOURCE_DIR}/data/Drivers/x64/70-velyra.rules DESTINATION lib/udev/rules.d)
file(WRITE ${VELYRA_PACKAGING_DIR}/velyra.conf "ppdev\n")
install(FILES ${VELYRA_PACKAGING_DIR}/velyra.conf DESTINATION lib/modules-load.d)

# Desktop entry, AppStream metadata, icons.
configure_file(${PROJECT_SOURCE_DIR}/data/desktop/${VELYRA_APP_ID}.metainfo.xml
               ${VELYRA_PACKAGING_DIR}/${VELYRA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${VELYRA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELYRA_PACKAGING_DIR}/${VELYRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(VELYRA_ICON_SVG ${PROJECT_SOURCE_DIR}/src/resources/pictures/sample.svg)
install(FILES ${VELYRA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME velyra.svg)
find_program(RSVG_CONVERT rsvg-convert)
set(VELYRA_PACKAGING_OUTPUTS "")
if(RSVG_CONVERT)
  foreach(side 16 22 24 32 48 64 128 256)
    set(png ${VELYRA_PACKAGING_DIR}/icons/${side}x${side}/velyra.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VELYRA_PACKAGING_DIR}/icons/${side}x${side}
      COMMAND ${RSVG_CONVERT} -w ${side} -h ${side} -o ${png} ${VELYRA_ICON_SVG}
      DEPENDS ${VELYRA_ICON_SVG})
    list(APPEND VELYRA_PACKAGING_OUTPUTS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
  endforeach()
else()
  message(STATUS "rsvg-convert not found: the PNG icons are left out of the installation")
endif()

# Manual pages and the changelog, compressed as Debian wants them (no time stamp).
find_program(GZIP gzip REQUIRED)
foreach(page velyra velyra-cli)
  configure_file(${PROJECT_SOURCE_DIR}/data/man/${page}.1 ${VELYRA_PACKAGING_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${VELYRA_PACKAGING_DIR}/man/${page}.1.gz
    COMMAND ${GZIP} -9nf -k ${VELYRA_PACKAGING_DIR}/man/${page}.1
    DEPENDS ${VELYRA_PACKAGING_DIR}/man/${page}.1)
  list(APPEND VELYRA_PACKAGING_OUTPUTS ${VELYRA_PACKAGING_DIR}/man/${page}.1.gz)
  install(FILES ${VELYRA_PACKAGING_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${VELYRA_PACKAGING_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${VELYRA_PACKAGING_DIR}/doc/changelog.gz
  COMMAND ${GZIP} -9nf -k ${VELYRA_PACKAGING_DIR}/doc/changelog
  DEPENDS ${VELYRA_PACKAGING_DIR}/doc/changelog)
list(APPEND VELYRA_PACKAGING_OUTPUTS ${VELYRA_PACKAGING_DIR}/doc/changelog.gz)
install(FILES ${VELYRA_PACKAGING_DIR}/doc/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velyra)
install(FILES ${PROJECT_SOURCE_DIR}/data/completion/velyra-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
add_custom_target(packaging_files ALL DEPENDS ${VELYRA_PACKAGING_OUTPUTS})

# The Debian package: velyra_<version>_<arch>.deb in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velyra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velyra developers")
set(CPACK_PACKAGE_CONTACT "The Velyra developers <velyra@velyra.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "review the records of automated external defibrillators")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Loaded at run time, so the automatic dependencies do not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpq5, libcairo2, libpango-1.0-0, libpangocairo-1.0-0, libglib2.0-0")
# The toolkit's own translations, and the media back-end that plays the voice.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wx3.2-i18n, gstreamer1.0-plugins-good")
# CPack puts the summary in front and indents the lines; an empty line becomes " .".
set(CPACK_PACKAGE_DESCRIPTION
"Velyra is for the owners, trainers and service staff of automated
external defibrillators. It reads what a defibrillator recorded during
each use (event log, ECG, impedance, voice) from the ZUZ adapter, the
AED's Data-Cell battery in an RXU reader and the HXU memory card, lists
the incidents, shows the ECG with the events marked, plays the voice,
prints, and keeps a local repository of records with patient details.
It also configures the devices, sets their clocks and runs diagnostic
tests. velyra --demo shows every page on emulated devices.

The package also holds velyra-cli, the same operations on the command
line for scripts and service staff, and udev rules that give the seat's
user and the plugdev and lp groups access to the devices.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
