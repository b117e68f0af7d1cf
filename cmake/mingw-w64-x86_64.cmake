# Cross-build for 64-bit Windows with Debian's mingw-w64; the executables run under Wine.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DORVANE_UI=OFF
# or, with Qt for Windows, the whole program:
#   ... -DORVANE_WINDOWS_QT=PREFIX -DCMAKE_PREFIX_PATH=PREFIX -DORVANE_UI=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVANE_MINGW_PREFIX x86_64-w64-mingw32)
# The -posix variants: the default (win32 threads) variant has no std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${ORVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANE_MINGW_PREFIX}-windres)

# ORVANE_WINDOWS_QT: the prefix of a Qt built for Windows (scripts/windows-qt), for the windows.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_MINGW_PREFIX} ${ORVANE_WINDOWS_QT})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANE_WINDOWS_QT)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: no libstdc++, libgcc or winpthread DLLs to put beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run under Wine through a wrapper that tries again only when Wine failed to start a process.
find_program(ORVANE_WINE NAMES wine)
if(ORVANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-test.sh ${ORVANE_WINE})
endif()
