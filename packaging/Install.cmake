# Install rules and the Debian package: programs, simulated libraries, documents, menu entry,
# icon and manual pages.
set(CMAKE_INSTALL_DOCDIR share/doc/orva)
include(GNUInstallDirs)

install(TARGETS orva-cli orva-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET orva)
    install(TARGETS orva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/orva.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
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
              ${CMAKE_SOURCE_DIR}/docs/glossary.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ORVA developers <orva@kx-converters.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for KX serial-line converters")
set(CPACK_PACKAGE_DESCRIPTION
    "ORVA reads the configuration of a KX-3916, KX-4916 or KX-4958 converter through a COM port, "
    "a USB or LAN module or a PCI card, lets you edit it and writes it back register by "
    "register, each register verified by reading it back. It comes with a command line "
    "(orva-cli) and simulators of the converters and modules (orva-sim).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hicolor-icon-theme")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/pkg)
include(CPack)
