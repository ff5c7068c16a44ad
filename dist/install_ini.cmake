# Run by `cmake --install` (and by cpack) after the files: puts the sample INI
# into the mod folder unless an emberline_mm.ini is there already, and tells
# the admin the plugins.ini line. EMBERLINE_SAMPLE_INI, EMBERLINE_ADDON_DIR
# and EMBERLINE_PLUGINS_INI_LINE come from dist/CMakeLists.txt.
set(emberline_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(emberline_ini "${emberline_prefix}/${EMBERLINE_ADDON_DIR}/emberline_mm.ini")
if(EXISTS "${emberline_ini}")
  message(STATUS "Kept: ${emberline_ini} (your own INI is never replaced; the sample is ${EMBERLINE_SAMPLE_INI})")
else()
  file(INSTALL "${EMBERLINE_SAMPLE_INI}" DESTINATION "${emberline_prefix}/${EMBERLINE_ADDON_DIR}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
message(STATUS "Emberline: add this line to ${emberline_prefix}/addons/metamod/plugins.ini:")
message(STATUS "  ${EMBERLINE_PLUGINS_INI_LINE}")
