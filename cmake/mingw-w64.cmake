# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers, the variant with POSIX
# threads (the win32 variant has no std::thread). Every program is linked statically, so that it
# needs only the system's own DLLs. Programs of the build (the tests, the test discovery) run
# under Wine through tests/windows/wine-run.
#
#   cmake --preset windows    (scripts/install-deps --windows installs the compilers and Wine)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARNEX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARNEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNEX_MINGW_TRIPLE}-windres)

# Libraries and headers of the target only; the build's own tools from the machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNEX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run)
