# Cross toolchain for the 64-bit Windows test build (MinGW-w64 x86_64, posix
# threads). Never shipped: it lets the Windows code and its tests run under
# 64-bit Wine on machines that cannot run 32-bit programs.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
