# `cmake --install` into a mod folder, again and again, as an admin updating
# does: the layout, the plugins.ini line it prints (the one the README and
# INSTALL.txt give), and an INI the admin changed between two installs stays
# as the admin left it, whether it is a file, a link, or the one in the mod
# folder's root.
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<tree> -DWORK=<scratch> [-DWITH_CHECK_TOOL=1] -P check_install.cmake
# WITH_CHECK_TOOL: the tree builds the static INI check (not a sanitizer build).
file(REMOVE_RECURSE ${WORK})
set(mod ${WORK}/cstrike)
set(addon ${mod}/addons/emberline)

function(install_into out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${mod}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
  endif()
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

macro(fail text)
  message(SEND_ERROR "${text}")
  set(failed 1)
endmacro()
set(failed 0)

install_into(first)
set(files dlls/emberline_mm_i386.so INSTALL.txt emberline_mm.ini)
if(WITH_CHECK_TOOL)
  list(APPEND files tools/emberline-sim)
endif()
foreach(file IN LISTS files)
  if(NOT EXISTS ${addon}/${file})
    fail("the install has no addons/emberline/${file}")
  endif()
endforeach()
file(READ ${SOURCE_DIR}/dist/emberline_mm.ini sample)
file(READ ${addon}/emberline_mm.ini installed)
if(NOT installed STREQUAL sample)
  fail("the first install's INI is not the sample")
endif()
file(READ ${addon}/INSTALL.txt install_text)
if(install_text MATCHES "@VERSION@")
  fail("INSTALL.txt still holds @VERSION@")
endif()

set(line "linux addons/emberline/dlls/emberline_mm_i386.so")
string(FIND "${first}" "plugins.ini" at_name)
string(FIND "${first}" "  ${line}" at_line)
if(at_name EQUAL -1 OR at_line EQUAL -1)
  fail("the install printed no plugins.ini line:\n${first}")
endif()
foreach(doc README.md dist/INSTALL.txt)
  file(READ ${SOURCE_DIR}/${doc} doc_text)
  string(FIND "${doc_text}" "${line}" at_doc)
  if(at_doc EQUAL -1)
    fail("${doc} does not give the line the install prints: ${line}")
  endif()
endforeach()

# The admin's own settings, then an update.
set(own "[cstrike]\n; my server\n28_width=9\n")
# The admin's INI at `file` is as the admin wrote it, and the install said so.
function(expect_kept file output)
  file(READ ${file} now)
  if(NOT now STREQUAL own)
    fail("the install changed the admin's ${file}:\n${now}")
  endif()
  string(FIND "${output}" "Kept: ${file}" at_kept)
  if(at_kept EQUAL -1)
    fail("the install did not say it kept ${file}:\n${output}")
  endif()
  set(failed ${failed} PARENT_SCOPE)
endfunction()
file(WRITE ${addon}/emberline_mm.ini "${own}")
install_into(second)
expect_kept(${addon}/emberline_mm.ini "${second}")

# A link at the name, even one that leads nowhere, is the admin's: the
# install never writes through it.
file(REMOVE ${addon}/emberline_mm.ini)
file(CREATE_LINK ${WORK}/elsewhere.ini ${addon}/emberline_mm.ini SYMBOLIC)
install_into(third)
if(EXISTS ${WORK}/elsewhere.ini)
  fail("the install wrote the sample through a dangling link")
endif()
if(NOT IS_SYMLINK ${addon}/emberline_mm.ini)
  fail("the install replaced the admin's link")
endif()

# An admin whose only INI is in the mod folder's root: the plug-in reads it
# while addons/emberline has none, so no sample may go there.
file(REMOVE ${addon}/emberline_mm.ini)
file(WRITE ${mod}/emberline_mm.ini "${own}")
install_into(fourth)
if(EXISTS ${addon}/emberline_mm.ini)
  fail("the install put the sample before the admin's ${mod}/emberline_mm.ini")
endif()
expect_kept(${mod}/emberline_mm.ini "${fourth}")

file(REMOVE_RECURSE ${WORK})
if(failed)
  message(FATAL_ERROR "the install into a mod folder is wrong")
endif()
