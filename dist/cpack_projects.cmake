# Read by cpack before it installs: the archives hold the Linux tree's files
# and the Windows tree's, installed into one staging folder. A Windows tree
# that was never built would leave the DLL out, so cpack stops instead.
set(emberline_windows "${CPACK_EMBERLINE_WINDOWS_BUILD_DIR}")
if(NOT EXISTS "${emberline_windows}/src/emberline_mm.dll" OR NOT EXISTS "${emberline_windows}/sim/emberline-sim.exe")
  message(FATAL_ERROR "No Windows build in ${emberline_windows}: run scripts/build.sh windows -DEMBERLINE_TESTS=OFF "
    "(or cmake --build <linux build> --target bundle, which does) before cpack")
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CPACK_EMBERLINE_LINUX_BUILD_DIR};emberline;ALL;/"
  "${emberline_windows};emberline;ALL;/")
