# Run by `cmake --install` (and by cpack) after the files: puts the sample INI
# into the mod folder unless the admin has an emberline_mm.ini already, and
# tells the admin the plugins.ini line. The plug-in reads
# addons/emberline/emberline_mm.ini first and <mod>/emberline_mm.ini only
# when that is missing, so a sample put beside an admin's file in the mod
# folder's root would quietly replace its settings. Whatever stands at the
# name, even a link that leads nowhere, is the admin's: the install never
# writes through it. EMBERLINE_SAMPLE_INI, EMBERLINE_ADDON_DIR
# and EMBERLINE_PLUGINS_INI_LINE come from dist/CMakeLists.txt.
set(emberline_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(emberline_ini "${emberline_prefix}/${EMBERLINE_ADDON_DIR}/emberline_mm.ini")
set(emberline_root_ini "${emberline_prefix}/emberline_mm.ini")
if(EXISTS "${emberline_ini}" OR IS_SYMLINK "${emberline_ini}")
  message(STATUS "Kept: ${emberline_ini} (your own INI is never replaced; the sample is ${EMBERLINE_SAMPLE_INI})")
elseif(EXISTS "${emberline_root_ini}" OR IS_SYMLINK "${emberline_root_ini}")
  message(STATUS "Kept: ${emberline_root_ini} (the plug-in reads it while ${EMBERLINE_ADDON_DIR} has none, "
                 "so no sample is put there; the sample is ${EMBERLINE_SAMPLE_INI})")
else()
  file(INSTALL "${EMBERLINE_SAMPLE_INI}" DESTINATION "${emberline_prefix}/${EMBERLINE_ADDON_DIR}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
message(STATUS "Emberline: add this line to ${emberline_prefix}/addons/metamod/plugins.ini:")
message(STATUS "  ${EMBERLINE_PLUGINS_INI_LINE}")
