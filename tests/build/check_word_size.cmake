# A configure of the tree must build 32-bit x86 code or stop: each case
# configures a scratch build of the source tree (no tests, so only the
# compiler checks run) and looks at the outcome.
#   cmake -DSOURCE_DIR=<tree> -DWORK=<scratch folder> -P check_word_size.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The host's own compilers, which build 64-bit code on an x86-64 machine.
file(WRITE ${WORK}/toolchain-native.cmake "set(CMAKE_C_COMPILER gcc)\nset(CMAKE_CXX_COMPILER g++)\n")

set(failures 0)
# case name | expected: "32" (configures, 32-bit compilers) or "refused" | cmake arguments
function(configure_case name expected)
  set(dir ${WORK}/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${dir} -DEMBERLINE_TESTS=OFF ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  string(REPLACE "\n" " " flat "${text}")
  string(REGEX REPLACE " +" " " flat "${flat}")
  if(expected STREQUAL "refused")
    if(status EQUAL 0)
      message(SEND_ERROR "${name}: the configure succeeded; it must refuse 64-bit code")
      set(failures 1 PARENT_SCOPE)
    elseif(NOT flat MATCHES "builds 32-bit x86 libraries only, but this configure would build 64-bit code"
           OR NOT flat MATCHES "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-linux-i386.cmake")
      message(SEND_ERROR "${name}: failed without the message that names the fix:\n${text}")
      set(failures 1 PARENT_SCOPE)
    else()
      message(STATUS "${name}: refused as expected")
    endif()
  else()
    file(GLOB compiler_files ${dir}/CMakeFiles/*/CMakeCXXCompiler.cmake)
    set(pointer "")
    set(id "")
    if(compiler_files)
      list(GET compiler_files 0 compiler_file)
      file(STRINGS ${compiler_file} pointer REGEX "CMAKE_CXX_SIZEOF_DATA_PTR")
      file(STRINGS ${compiler_file} id REGEX "set\\(CMAKE_CXX_COMPILER_ID ")
    endif()
    if(NOT status EQUAL 0 OR NOT pointer MATCHES "\"4\"")
      message(SEND_ERROR "${name}: expected a 32-bit configure (status ${status}, ${pointer}):\n${text}")
      set(failures 1 PARENT_SCOPE)
    elseif(DEFINED COMPILER_ID AND NOT id MATCHES "\"${COMPILER_ID}\"")
      message(SEND_ERROR "${name}: expected the ${COMPILER_ID} compiler the user named, got ${id}")
      set(failures 1 PARENT_SCOPE)
    else()
      message(STATUS "${name}: 32-bit as expected")
    endif()
  endif()
  file(REMOVE_RECURSE ${dir})
endfunction()

configure_case(plain 32)
# Compilers the user names are kept, still for 32-bit x86.
find_program(CLANGXX clang++)
find_program(CLANG clang)
if(CLANGXX AND CLANG)
  set(COMPILER_ID Clang)
  configure_case(named_compilers 32 -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX})
  unset(COMPILER_ID)
endif()
configure_case(native_toolchain refused -DCMAKE_TOOLCHAIN_FILE=${WORK}/toolchain-native.cmake)
configure_case(m64_flags refused
  -DCMAKE_C_FLAGS=-m64 -DCMAKE_CXX_FLAGS=-m64
  -DCMAKE_EXE_LINKER_FLAGS=-m64 -DCMAKE_SHARED_LINKER_FLAGS=-m64 -DCMAKE_MODULE_LINKER_FLAGS=-m64)

file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "the configure let another width through or refused the default")
endif()
