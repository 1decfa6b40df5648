# Installing and the .deb package: both programs with what ships beside them in
# /usr/lib/kranzlwettex, launchers in /usr/bin, menu entries, icons, file types, AppStream data and
# manual pages. scripts/package.sh builds the package.
include(GNUInstallDirs)

set(KW_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(KW_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(KW_PROGRAM_DIR lib/kranzlwettex)
# Installing builds only what package.sh built, not the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS KranzlwettEx Vorlagenwerk RUNTIME DESTINATION ${KW_PROGRAM_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/src/data/GenerateDb.sql DESTINATION ${KW_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION ${KW_PROGRAM_DIR} PATTERN .keep EXCLUDE)
# The handbook, when the build stages one beside the program.
install(DIRECTORY ${KW_STAGE_DIR}/handbook DESTINATION ${KW_PROGRAM_DIR} OPTIONAL)

file(MAKE_DIRECTORY ${KW_PACKAGING_OUT})
foreach(program KranzlwettEx Vorlagenwerk)
  string(TOLOWER ${program} command)
  file(CREATE_LINK ../lib/kranzlwettex/${program} ${KW_PACKAGING_OUT}/${command} SYMBOLIC)
  install(FILES ${KW_PACKAGING_OUT}/${command} DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${KW_PACKAGING_DIR}/de.oxlund.${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  configure_file(${KW_PACKAGING_DIR}/${command}.1 ${KW_PACKAGING_OUT}/${command}.1 @ONLY)
  add_custom_command(OUTPUT ${KW_PACKAGING_OUT}/${command}.1.gz
    COMMAND gzip -9nf -k ${KW_PACKAGING_OUT}/${command}.1
    DEPENDS ${KW_PACKAGING_OUT}/${command}.1)
  list(APPEND KW_PACKAGING_FILES ${KW_PACKAGING_OUT}/${command}.1.gz)
  install(FILES ${KW_PACKAGING_OUT}/${command}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Menu icons from the program's own icon collection, at the usual sizes and as SVG.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(KW_ICON_KranzlwettEx Start128)
set(KW_ICON_Vorlagenwerk edit2)
foreach(program KranzlwettEx Vorlagenwerk)
  set(svg ${CMAKE_SOURCE_DIR}/src/ui/icons/${KW_ICON_${program}}.svg)
  install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME de.oxlund.${program}.svg)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${KW_PACKAGING_OUT}/icons/${size}/de.oxlund.${program}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KW_PACKAGING_OUT}/icons/${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
      DEPENDS ${svg})
    list(APPEND KW_PACKAGING_FILES ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endforeach()

install(FILES ${KW_PACKAGING_DIR}/kranzlwettex-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME kranzlwettex.xml)
configure_file(${KW_PACKAGING_DIR}/de.oxlund.KranzlwettEx.metainfo.xml
  ${KW_PACKAGING_OUT}/de.oxlund.KranzlwettEx.metainfo.xml @ONLY)
install(FILES ${KW_PACKAGING_OUT}/de.oxlund.KranzlwettEx.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

configure_file(${KW_PACKAGING_DIR}/changelog ${KW_PACKAGING_OUT}/changelog @ONLY)
add_custom_command(OUTPUT ${KW_PACKAGING_OUT}/changelog.gz
  COMMAND gzip -9nf -k ${KW_PACKAGING_OUT}/changelog
  DEPENDS ${KW_PACKAGING_OUT}/changelog)
list(APPEND KW_PACKAGING_FILES ${KW_PACKAGING_OUT}/changelog.gz)
install(FILES ${KW_PACKAGING_DIR}/copyright ${KW_PACKAGING_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kranzlwettex)

add_custom_target(package_files ALL DEPENDS ${KW_PACKAGING_FILES})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kranzlwettex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "KranzlwettEx <kranzlwettex@oxlund.de>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run a Schuhplattler competition day")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "KranzlwettEx runs a Schuhplattler competition day for a folk-dance club:
events, clubs, dancers and judges, competition groups and start numbers,
the judges' marks, scores, places and tie-breaks, the scoreboard, and the
printed and mailed lists. German user interface.

Vorlagenwerk, installed alongside, edits the report templates.")
set(CPACK_DEBIAN_FILE_NAME kranzlwettex_${PROJECT_VERSION}_amd64.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so not found by the library scan: the database driver, the window system,
# the SVG icons and Qt's German texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The installed package, started from its menu entries as a user whose program folder is not writable.
if(BUILD_TESTING)
  add_test(NAME installed_package COMMAND bash ${KW_PACKAGING_DIR}/test-installed.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(installed_package PROPERTIES LABELS package TIMEOUT 300 RUN_SERIAL ON)
endif()
