# SPDX-License-Identifier: GPL-3.0-or-later
# Build options shared by every target.

# Warnings are errors in the builds developers and CI make (./test.sh, ./run.sh); a user building
# a release with a newer compiler is not stopped by a warning it adds.
option(CORVANE_WERROR "Treat warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic)
if(CORVANE_WERROR)
    add_compile_options(-Werror)
endif()

# AddressSanitizer, UndefinedBehaviorSanitizer and leak detection for the whole program and its
# tests (./test.sh --sanitize). Any finding ends the process with an error. -O1 keeps the build
# short and the stacks readable.
option(CORVANE_SANITIZE "Build with ASan, UBSan and LSan" OFF)
if(CORVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer -O1)
    add_link_options(-fsanitize=address,undefined)
endif()

# A rebuild after a branch switch or in a second checkout reuses what was compiled before.
find_program(CORVANE_CCACHE ccache)
if(CORVANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CORVANE_CCACHE})
endif()
