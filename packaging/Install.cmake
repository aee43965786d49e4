# Install rules and the Debian package: programs, simulated libraries, documents, menu entry,
# AppStream description, icon and manual pages.
set(CMAKE_INSTALL_DOCDIR share/doc/orva)
include(GNUInstallDirs)

install(TARGETS orva-cli orva-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET orva)
    install(TARGETS orva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The menu entry and the software centres' description, both named by the program's
    # reverse-DNS id (the desktop file name that main.cpp gives Qt).
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/example.kx_converters.orva.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/example.kx_converters.orva.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${CMAKE_SOURCE_DIR}/ui/logo.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME orva.svg)
endif()

# The simulated libraries stay in a folder of their own, off the loader's search path, so that a
# real library is never shadowed: LD_LIBRARY_PATH=/usr/lib/orva/sim brings them in.
set(ORVA_SIM_LIBDIR ${CMAKE_INSTALL_LIBDIR}/orva/sim)
foreach(lib ftd2xx_sim vextu_ox9162 vextu_ox952)
    if(TARGET ${lib})
        install(TARGETS ${lib} LIBRARY DESTINATION ${ORVA_SIM_LIBDIR})
    endif()
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/settings.md
              ${CMAKE_SOURCE_DIR}/docs/glossary.md ${CMAKE_SOURCE_DIR}/docs/fleet.md
              ${CMAKE_SOURCE_DIR}/docs/serial-linux.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What Debian asks of every package's documents: the copyright file as it is, the changelog
# compressed (a native package's changelog.gz).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(ORVA_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${ORVA_CHANGELOG_GZ}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
                   COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${ORVA_CHANGELOG_GZ}
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(orva_changelog ALL DEPENDS ${ORVA_CHANGELOG_GZ})
install(FILES ${ORVA_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages, compressed as Debian keeps them.
foreach(page orva.1 orva-cli.1 orva-sim.1)
    set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${gz}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                       COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/man/${page} > ${gz}
                       DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page} VERBATIM)
    list(APPEND ORVA_MAN_PAGES ${gz})
endforeach()
add_custom_target(orva_man ALL DEPENDS ${ORVA_MAN_PAGES})
install(FILES ${ORVA_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Bash completion, where bash-completion loads it on demand by the program's name.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completion/orva-cli
              ${CMAKE_SOURCE_DIR}/packaging/completion/orva-sim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# The JSON Schemas of the configuration, the inventory and the reports (also compiled into
# orva-cli, which prints them with "orva-cli schema NAME").
file(GLOB ORVA_SCHEMAS ${CMAKE_SOURCE_DIR}/schemas/orva-*.schema.json)
install(FILES ${ORVA_SCHEMAS} DESTINATION ${CMAKE_INSTALL_DATADIR}/orva/schemas)

# The tags of lintian that the package overrides, each with its reason.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME orva)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ORVA developers <orva@kx-converters.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for KX serial-line converters")
# The extended description as apt shows it: lines of at most 80 characters, one paragraph each
# per string; CPack indents them and marks the empty line between paragraphs.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "ORVA reads the configuration of a KX-3916, KX-4916 or KX-4958 serial-line"
    "converter through a COM port, a USB-7730 or KX-7730 module or a PCI-7730 or"
    "PCI-7734U card, lets you edit it and writes it back register by register,"
    "each register verified by reading it back."
    ""
    "The package holds the desktop program (orva), the command line (orva-cli)"
    "and simulators of the converters, modules and cards (orva-sim), with which"
    "every function can be tried without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/StripSections.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hicolor-icon-theme")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/pkg)
include(CPack)
