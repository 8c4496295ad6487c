# hostapi_add_plugin(NAME SOURCE...)
#
# Builds a box plug-in for boxhost: a module NAME.so linked against the host library
# (the target hostapi::hostapi), with hidden visibility, so that it exports only its
# ext_main (which host/host.h declares for export), and with every symbol resolved at
# link time (--no-undefined), so that a missing function is a link error, not a
# failure to load. Install it into HOSTAPI_PLUGIN_DIR, or put its folder in
# BOXHOST_PLUGIN_PATH, and boxhost loads it.
#
# Set HOSTAPI_PLUGIN_ALLOW_UNDEFINED to skip --no-undefined (for sanitizer builds,
# whose run-time library the plug-in finds only in the program).
#
# A plug-in calls the host on every message (outlets, notifications, redraws), so its
# calls go straight through its table of the host's addresses, filled when it is loaded,
# instead of through a stub each (-fno-plt). HOSTAPI_PLUGIN_COMPILE_OPTIONS holds that
# option, for objects compiled apart from the plug-in target.
set(HOSTAPI_PLUGIN_COMPILE_OPTIONS -fno-plt)

function(hostapi_add_plugin name)
  if(NOT ARGN)
    message(FATAL_ERROR "hostapi_add_plugin(${name}): no source files")
  endif()
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE hostapi::hostapi)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${name} PRIVATE ${HOSTAPI_PLUGIN_COMPILE_OPTIONS})
  if(NOT HOSTAPI_PLUGIN_ALLOW_UNDEFINED)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# hostapi_add_boxhost_test(NAME PLUGIN TARGET SCRIPT FILE EXPECTED FILE)
#
# A test (add_test; call enable_testing() first) that runs boxhost with the plug-in that
# TARGET builds (--plugin) over the boxhost script SCRIPT, in the build folder. It passes
# when boxhost exits with status 0 and prints on standard output exactly the text of
# EXPECTED; otherwise it shows what was printed and keeps it in NAME.actual beside the
# build, to compare with EXPECTED. SCRIPT and EXPECTED are taken from the source folder
# when relative. The boxhost run is HOSTAPI_BOXHOST (found by the CMake package beside
# the host library, else on the PATH); without one, no test is added and a warning says so.
set(HOSTAPI_BOXHOST_TEST_RUNNER "${CMAKE_CURRENT_LIST_DIR}/hostapi-boxhost-test.cmake")

function(hostapi_add_boxhost_test name)
  cmake_parse_arguments(arg "" "PLUGIN;SCRIPT;EXPECTED" "" ${ARGN})
  if(NOT arg_PLUGIN OR NOT arg_SCRIPT OR NOT arg_EXPECTED)
    message(FATAL_ERROR "hostapi_add_boxhost_test(${name}): PLUGIN, SCRIPT and EXPECTED are "
      "all needed")
  endif()
  if(NOT HOSTAPI_BOXHOST)
    find_program(HOSTAPI_BOXHOST boxhost)
  endif()
  if(NOT HOSTAPI_BOXHOST)
    message(WARNING "hostapi_add_boxhost_test(${name}): boxhost was not found, so the test "
      "is left out (set HOSTAPI_BOXHOST to its path)")
    return()
  endif()
  foreach(file SCRIPT EXPECTED)
    get_filename_component(arg_${file} "${arg_${file}}" ABSOLUTE
      BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endforeach()
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DBOXHOST=${HOSTAPI_BOXHOST}"
    "-DPLUGIN=$<TARGET_FILE:${arg_PLUGIN}>" "-DSCRIPT=${arg_SCRIPT}"
    "-DEXPECTED=${arg_EXPECTED}" "-DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/${name}.actual"
    -P "${HOSTAPI_BOXHOST_TEST_RUNNER}"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
