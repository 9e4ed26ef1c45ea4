# Cross build for 64-bit Windows with Debian's mingw-w64. The posix thread model is the one
# with std::thread and std::mutex, so its compilers are called by name.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TW_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TW_MINGW_TRIPLE}-windres)

# Headers and libraries of the target: mingw's own, then the dependencies built for it.
set(CMAKE_FIND_ROOT_PATH /usr/${TW_MINGW_TRIPLE})
# TW_WINDOWS_DEPS: the prefix scripts/lib/windows_deps.sh built libjpeg-turbo and lcms2 into.
if(TW_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TW_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine.
find_program(TW_WINE64 wine64 PATHS /usr/lib/wine)
if(TW_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TW_WINE64})
endif()
