# SPDX-License-Identifier: GPL-3.0-or-later
# Installing like any desktop program: the programs in bin, the desktop entry, the icon in the
# hicolor theme and the AppStream metainfo. The Debian package (debian/, scripts/package.sh)
# installs the same tree.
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
