# Runs one test of hostapi_add_boxhost_test (hostapi-plugin.cmake):
#   cmake -DBOXHOST=... -DPLUGIN=... -DSCRIPT=... -DEXPECTED=... -DACTUAL=... -P this-file
# boxhost loads the plug-in besides its own plug-in folder (BOXHOST_PLUGIN_PATH is
# emptied, so that no other folder adds classes) and runs the script; its standard output
# must be the expected file's text and its exit status 0.
foreach(var BOXHOST PLUGIN SCRIPT EXPECTED ACTUAL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "hostapi-boxhost-test.cmake: ${var} is not set")
  endif()
endforeach()
set(ENV{BOXHOST_PLUGIN_PATH} "")
execute_process(COMMAND "${BOXHOST}" --plugin "${PLUGIN}" "${SCRIPT}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(WRITE "${ACTUAL}" "${out}")
file(READ "${EXPECTED}" expected)
if(NOT status STREQUAL "0" OR NOT out STREQUAL expected)
  set(why "printed what ${EXPECTED} does not hold")
  if(NOT status STREQUAL "0")
    set(why "exited with status ${status}")
  endif()
  message(FATAL_ERROR "boxhost ${why} on ${SCRIPT}\n"
    "-- standard output (kept in ${ACTUAL}):\n${out}"
    "-- standard error:\n${err}"
    "-- compare: diff ${EXPECTED} ${ACTUAL}")
endif()
