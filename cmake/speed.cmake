# SPDX-License-Identifier: GPL-3.0-or-later
# What keeps a build short on a small machine. Nothing here changes what is compiled or what the
# tests assert; it changes how often the same headers are parsed and how long linking takes.

# lld links the test executables several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld CORVANE_HAVE_LLD)
if(CORVANE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Unity builds: a library compiles its sources in batches of eight, each batch as one file, so the
# Qt headers and the templates they instantiate are compiled once a batch instead of once a file.
# It roughly halves the libraries' compile time; a change to one file recompiles its batch. The
# tools' commands each keep private helpers of the same names, and the tests are single files:
# both stay out of it.
option(CORVANE_UNITY "Compile the libraries' sources in batches" ON)

# Precompiled Qt and standard headers. Parsing them is most of every file's compile time, so each
# group of targets with the same Qt modules shares one precompiled header, built once by a host
# library of its own. GCC refuses a precompiled header made with other Qt module macros, so a
# target takes the header of its group only when its modules are exactly those of the group;
# any other target compiles as before.
option(CORVANE_PCH "Precompile the Qt and standard headers" ON)

set(_corvane_pch_std <algorithm> <functional> <memory> <optional> <vector> <cmath>)
set(_corvane_pch_core ${_corvane_pch_std}
    <QString> <QStringList> <QList> <QByteArray> <QVariant> <QHash> <QDir> <QFile> <QFileInfo>
    <QLocale> <QDate> <QDateTime> <QTextStream> <QRegularExpression>)
set(_corvane_pch_ui ${_corvane_pch_core}
    <QApplication> <QWidget> <QDialog> <QPushButton> <QLabel> <QLineEdit> <QComboBox>
    <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QFormLayout> <QListWidget> <QTimer> <QKeyEvent>)
set(_corvane_pch_test <QtTest>)

# corvane_pch_host(NAME HEADERS LIBRARIES): a library that only builds the precompiled header.
function(corvane_pch_host name headers)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp "// builds the precompiled header\n")
    add_library(${name} STATIC ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_precompile_headers(${name} PRIVATE ${${headers}})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# The Qt modules a target compiles against: those of every library it links, followed through
# the project's own libraries.
function(_corvane_qt_modules target out)
    set(seen ${target})
    set(queue ${target})
    set(modules "")
    while(queue)
        list(POP_FRONT queue current)
        get_target_property(direct ${current} LINK_LIBRARIES)
        get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
        foreach(lib ${direct} ${iface})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
            if(lib MATCHES "^Qt6::(Core|Gui|Widgets|PrintSupport|Test)$")
                list(APPEND modules ${CMAKE_MATCH_1})
            elseif(TARGET ${lib} AND NOT lib IN_LIST seen)
                get_target_property(imported ${lib} IMPORTED)
                if(NOT imported)
                    list(APPEND seen ${lib})
                    list(APPEND queue ${lib})
                endif()
            endif()
        endforeach()
    endwhile()
    # Widgets brings Gui, PrintSupport brings Widgets.
    if("PrintSupport" IN_LIST modules)
        list(APPEND modules Widgets)
    endif()
    if("Widgets" IN_LIST modules)
        list(APPEND modules Gui)
    endif()
    list(APPEND modules Core)
    list(REMOVE_DUPLICATES modules)
    list(REMOVE_ITEM modules PrintSupport)
    list(SORT modules)
    string(REPLACE ";" "+" modules "${modules}")
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

# corvane_apply_pch(DIR HOST_PREFIX): every library and executable defined in DIR (not below it)
# reuses the precompiled header of its group; the hosts are made here, in DIR, because Qt Test's
# macros name the folder of the target that compiles them.
function(corvane_apply_pch dir prefix)
    if(NOT CORVANE_PCH)
        return()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "EXECUTABLE")
            continue()
        endif()
        _corvane_qt_modules(${target} modules)
        if(modules STREQUAL "Core")
            set(group core)
        elseif(modules STREQUAL "Core+Gui+Widgets")
            set(group ui)
        elseif(modules STREQUAL "Core+Test")
            set(group testcore)
        elseif(modules STREQUAL "Core+Gui+Test")
            set(group testgui)
        elseif(modules STREQUAL "Core+Gui+Test+Widgets")
            set(group testui)
        else()
            continue()
        endif()
        set(host ${prefix}_${group})
        if(NOT TARGET ${host})
            if(group STREQUAL "core")
                corvane_pch_host(${host} _corvane_pch_core Qt6::Core)
            elseif(group STREQUAL "ui")
                corvane_pch_host(${host} _corvane_pch_ui Qt6::Widgets)
            elseif(group STREQUAL "testcore")
                corvane_pch_host(${host} _corvane_pch_test Qt6::Test)
            elseif(group STREQUAL "testgui")
                corvane_pch_host(${host} _corvane_pch_test Qt6::Test Qt6::Gui)
            else()
                corvane_pch_host(${host} _corvane_pch_test Qt6::Test Qt6::Widgets)
            endif()
        endif()
        target_precompile_headers(${target} REUSE_FROM ${host})
    endforeach()
endfunction()

# corvane_apply_pch_tree(DIR HOST_PREFIX): the same for DIR and every folder below it.
function(corvane_apply_pch_tree dir prefix)
    corvane_apply_pch(${dir} ${prefix})
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        corvane_apply_pch_tree(${sub} ${prefix})
    endforeach()
endfunction()
