# GoogleTest for the Windows test programs. Debian packages it only for the
# build machine, so it is compiled here from the sources Debian ships in
# /usr/src/googletest, as static libraries with the names find_package(GTest)
# gives on Linux.
set(EMBERLINE_GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${EMBERLINE_GTEST_SOURCE_DIR}/src/gtest-all.cc)
  message(FATAL_ERROR "GoogleTest sources not found in ${EMBERLINE_GTEST_SOURCE_DIR} (Debian: googletest)")
endif()
# Our customisation header comes first: the win32 thread model compilers
# have no std::mutex, which GoogleTest's Notification needs.
set(EMBERLINE_GTEST_PORT_DIR ${PROJECT_SOURCE_DIR}/tests/windows/gtest_port)

add_library(emberline_gtest STATIC
  ${EMBERLINE_GTEST_SOURCE_DIR}/src/gtest-all.cc
  ${EMBERLINE_GTEST_PORT_DIR}/notification_win32.cc)
target_include_directories(emberline_gtest BEFORE
  PUBLIC ${EMBERLINE_GTEST_PORT_DIR} ${EMBERLINE_GTEST_SOURCE_DIR}/include
  PRIVATE ${EMBERLINE_GTEST_SOURCE_DIR})
# No pthread with these compilers; GoogleTest uses Win32 threads instead.
target_compile_definitions(emberline_gtest PUBLIC GTEST_HAS_PTHREAD=0)
# GoogleTest's sources are not ours to keep warning-free.
target_compile_options(emberline_gtest PRIVATE -Wno-error)

add_library(emberline_gtest_main STATIC ${EMBERLINE_GTEST_SOURCE_DIR}/src/gtest_main.cc)
target_link_libraries(emberline_gtest_main PUBLIC emberline_gtest)
target_compile_options(emberline_gtest_main PRIVATE -Wno-error)

add_library(GTest::gtest ALIAS emberline_gtest)
add_library(GTest::gtest_main ALIAS emberline_gtest_main)
