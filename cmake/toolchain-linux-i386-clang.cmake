# 32-bit x86 Linux build with clang (for the fuzz targets: libFuzzer comes
# with clang). Same target and flags as the gcc build.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-i386.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
