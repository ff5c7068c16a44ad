# Half-Life servers are 32-bit x86 programs: Metamod refuses a library of any
# other width ("wrong ELF class: ELFCLASS64", shown as "badf" in meta list)
# or machine, so a configure that would build one stops here.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#if !defined(__i386__) && !defined(_M_IX86)
#error not 32-bit x86
#endif
int main() { return 0; }" EMBERLINE_TARGETS_X86_32)
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4 OR NOT EMBERLINE_TARGETS_X86_32)
  math(EXPR emberline_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  message(FATAL_ERROR
    "Emberline builds 32-bit x86 libraries only, but this configure would build ${emberline_bits}-bit code "
    "or code for another machine "
    "(toolchain file: '${CMAKE_TOOLCHAIN_FILE}', C++ flags: '${CMAKE_CXX_FLAGS}'). "
    "Configure a fresh build folder without a toolchain file and without -m64 "
    "(cmake/toolchain-linux-i386.cmake is then the default), or pass "
    "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-linux-i386.cmake for Linux or "
    "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake for Windows, as scripts/build.sh does.")
endif()
