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
