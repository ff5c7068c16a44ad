# Run by cpack after each archive (TGZ, then ZIP), while the archive is still
# in cpack's staging folder: its line of SHA256SUMS beside the final archives
# is written afresh, the other archive's line is kept. The file is in the
# format `sha256sum -c SHA256SUMS` reads.
get_filename_component(emberline_dir "${CPACK_PACKAGE_DIRECTORY}" ABSOLUTE)
set(emberline_sums_file "${emberline_dir}/SHA256SUMS")
set(emberline_lines "")
if(EXISTS "${emberline_sums_file}")
  file(STRINGS "${emberline_sums_file}" emberline_lines)
endif()
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${archive}" NAME)
  file(SHA256 "${archive}" sum)
  list(FILTER emberline_lines EXCLUDE REGEX "  ${name}$")
  list(APPEND emberline_lines "${sum}  ${name}")
endforeach()
list(SORT emberline_lines COMPARE STRING)
list(JOIN emberline_lines "\n" emberline_text)
file(WRITE "${emberline_sums_file}" "${emberline_text}\n")
