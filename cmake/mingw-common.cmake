# The part of the MinGW-w64 cross toolchains that both architectures share;
# the toolchain file that includes it sets `triple` and the processor.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER   /usr/bin/${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${triple}-g++-posix)
set(CMAKE_RC_COMPILER  /usr/bin/${triple}-windres)
set(CMAKE_DLLTOOL      /usr/bin/${triple}-dlltool CACHE FILEPATH "dlltool")
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
