# Installing like any desktop program: the programs in bin, the desktop entry, the icon in the
# hicolor theme and the AppStream metainfo; `cpack -G DEB` packs the same tree for Debian.
include(GNUInstallDirs)

set(CORVANE_APP_ID example.corvane.Corvane)

install(TARGETS corvane corvane-setup corvane-launcher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET corvane-plan)
    install(TARGETS corvane-plan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # corvane-plan looks for its helper in ../libexec/corvane beside its own folder.
    install(TARGETS corvane-plan-log RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/corvane)
endif()

install(FILES resources/desktop/${CORVANE_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/${CORVANE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES resources/icons/corvane-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${CORVANE_APP_ID}.png)
endforeach()
install(FILES resources/icons/corvane.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${CORVANE_APP_ID}.svg)

# A manual page for every program on the PATH, and completion of corvane-plan's commands and
# options for bash.
foreach(page corvane corvane-setup corvane-plan corvane-launcher)
    install(FILES resources/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES resources/completion/corvane-plan
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "Corvane <support@corvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Flight planner for IFR flights in light aircraft")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps waypoints, aircraft and procedures in an encrypted database, recalculates every leg of a route and prints the navigation log, fuel plan and weight and balance sheet.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://corvane.example/)
# The libraries it links are found by dpkg-shlibdeps; Qt's screen plugins and a keyring to keep
# the database password are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | libkf5wallet-bin")
set(CPACK_STRIP_FILES ON)
include(CPack)
