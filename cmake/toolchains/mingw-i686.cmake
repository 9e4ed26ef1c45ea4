# Cross build for 32-bit Windows with Debian's mingw-w64 (posix thread model, called by name:
# the win32 model has no std::thread or std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TW_MINGW_TRIPLE i686-w64-mingw32)

set(CMAKE_C_COMPILER ${TW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TW_MINGW_TRIPLE}-windres)
# Floating point in SSE2 registers, as on x86-64: the x87 unit's extended precision would
# round some answers (the dominant colour's percentage) differently from the other builds.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/${TW_MINGW_TRIPLE})
# TW_WINDOWS_DEPS: the prefix scripts/lib/windows_deps.sh built libjpeg-turbo and lcms2 into.
if(TW_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TW_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine's 32-bit loader when it is installed.
find_program(TW_WINE32 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(TW_WINE32)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TW_WINE32})
endif()
