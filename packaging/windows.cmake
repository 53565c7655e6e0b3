# The Windows release: glowtessera-VERSION-win64.zip at the top of the build
# tree, holding the three programs (stripped), README.txt and the licences of
# our own work and of every library linked in (tools/windows-libs.sh gathers
# theirs). `make windows` builds it.
set(zip_name "glowtessera-${PROJECT_VERSION}-win64")
set(zip_dir "${CMAKE_BINARY_DIR}/${zip_name}")
set(zip_file "${CMAKE_BINARY_DIR}/${zip_name}.zip")
set(programs glowtessera glowtessera-capture glowtessera-panel-view)

set(strip_commands "")
foreach(program ${programs})
  list(APPEND strip_commands COMMAND "${CMAKE_STRIP}" -o "${zip_dir}/${program}.exe" "$<TARGET_FILE:${program}>")
endforeach()

add_custom_command(OUTPUT "${zip_file}"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${zip_dir}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${zip_dir}/licences"
  ${strip_commands}
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_LIST_DIR}/README.txt" "${zip_dir}/README.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_LIST_DIR}/copyright" "${zip_dir}/licences/glowtessera.txt"
  COMMAND "${CMAKE_COMMAND}" -E copy_directory "${GLOWTESSERA_WIN_PREFIX}/licences" "${zip_dir}/licences"
  COMMAND "${CMAKE_COMMAND}" -E rm -f "${zip_file}"
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip_file}" --format=zip "${zip_name}"
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
  DEPENDS ${programs} "${CMAKE_CURRENT_LIST_DIR}/README.txt" "${CMAKE_CURRENT_LIST_DIR}/copyright"
  COMMENT "Windows release ${zip_name}.zip")
add_custom_target(windows_zip ALL DEPENDS "${zip_file}")
