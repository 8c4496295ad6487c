# What `cmake --install` puts where. Every file belongs to a component, and each
# component becomes a Debian package (cmake/packaging.cmake):
#   boxhost  the program, the host library, the number plug-in, the catalogues, the
#            examples, the manual page and the shell completion;
#   dev      what building a plug-in needs: the C headers, the library's link name, the
#            pkg-config file and the CMake package.

install(TARGETS boxhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT boxhost)
install(TARGETS hostapi EXPORT hostapi-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT boxhost NAMELINK_COMPONENT dev)
install(TARGETS number LIBRARY DESTINATION ${NUMBER_PLUGIN_INSTALL_DIR} COMPONENT boxhost)
install(FILES locale/de.po DESTINATION ${NUMBER_LOCALE_INSTALL_DIR} COMPONENT boxhost)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/boxhost/examples
  COMPONENT boxhost PATTERN "*.png" EXCLUDE)

install(DIRECTORY host/include/host DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
  FILES_MATCHING PATTERN "*.h")

# The pkg-config file finds the installed tree from its own folder (so a moved tree
# still builds plug-ins), whatever the depth of the library folder (lib,
# lib/x86_64-linux-gnu); an absolute library folder is written as it is.
set(pc_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(HOSTAPI_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up "/${pc_dir}" "/")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(HOSTAPI_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(name LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${name}}")
    set(HOSTAPI_PC_${name} "${CMAKE_INSTALL_${name}}")
  else()
    set(HOSTAPI_PC_${name} "\${prefix}/${CMAKE_INSTALL_${name}}")
  endif()
endforeach()
set(HOSTAPI_PC_PLUGINDIR "\${libdir}/boxhost/plugins")
configure_file(cmake/hostapi.pc.in ${CMAKE_CURRENT_BINARY_DIR}/hostapi.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/hostapi.pc DESTINATION ${pc_dir} COMPONENT dev)

# The CMake package: find_package(hostapi CONFIG) gives hostapi::hostapi,
# hostapi_add_plugin and HOSTAPI_PLUGIN_DIR.
include(CMakePackageConfigHelpers)
set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/hostapi)
install(EXPORT hostapi-targets NAMESPACE hostapi:: DESTINATION ${cmake_dir} COMPONENT dev)
configure_package_config_file(cmake/hostapi-config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/hostapi-config.cmake INSTALL_DESTINATION ${cmake_dir}
  PATH_VARS NUMBER_PLUGIN_INSTALL_DIR)
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/hostapi-config-version.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/hostapi-config.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/hostapi-config-version.cmake cmake/hostapi-plugin.cmake
  DESTINATION ${cmake_dir} COMPONENT dev)
