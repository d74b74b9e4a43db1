# Cross-building the Windows program on Linux: 32-bit x86 Windows with the
# MinGW-w64 compilers and their Windows headers and libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(GLYPHMERE_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${GLYPHMERE_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${GLYPHMERE_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${GLYPHMERE_MINGW_PREFIX}-windres)

# Libraries and headers come from the cross environment only; programs that
# run during the build (the resource compiler) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${GLYPHMERE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
