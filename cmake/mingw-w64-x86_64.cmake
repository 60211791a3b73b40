# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and std::mutex need). Programs built with it run under Wine for the tests.
# The windows preset builds with clang over this (clang-mingw-w64-x86_64.cmake), for the PDB;
# alone, this file builds the same tree with mingw-w64's GCC, without one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARSIVEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARSIVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARSIVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TARSIVEL_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${TARSIVEL_MINGW_TRIPLE}-objdump)

# Libraries and headers of the target only; the build machine's are for Linux.
set(CMAKE_FIND_ROOT_PATH /usr/${TARSIVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything statically: the DLL and the programs need no libstdc++, libgcc or winpthread DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# The tests run under Wine: no window (a message box returns at once), no Wine chatter, and a
# prefix of the build's own. The wineserver is started warm by scripts/ci-windows.sh.
# Wine maps its shared user data at a fixed address. With address randomisation on, something
# of the Linux process now and then lies there first, and Wine dies at start ("failed to map
# the shared user data", a test that fails in 0.01 s with no output; inside Wine, a
# CreateProcessW that fails with error 1359). So every Wine process of the tests runs with
# randomisation off (setarch -R, inherited by the processes it starts).
find_program(TARSIVEL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(TARSIVEL_SETARCH NAMES setarch NO_CMAKE_FIND_ROOT_PATH)
if(TARSIVEL_WINE64 AND TARSIVEL_SETARCH)
  set(CMAKE_CROSSCOMPILING_EMULATOR env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all
    WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix ${TARSIVEL_SETARCH} x86_64 -R ${TARSIVEL_WINE64})
endif()
