# What `cmake --install` puts where. Every file belongs to a component, and each
# component becomes a Debian package (cmake/packaging.cmake):
#   boxhost  the program, the host library, the number plug-in, the catalogues, the
#            examples, the manual page and the shell completion;
#   dev      what building a plug-in or a host program needs: the C headers and
#            host/embed.hpp, the library's link name, the pkg-config files, the CMake
#            package, and the SDK's documentation (the guide, the compatibility policy,
#            the API reference) with the example plug-ins and host program.

install(TARGETS boxhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT boxhost)
install(TARGETS hostapi EXPORT hostapi-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT boxhost NAMELINK_COMPONENT dev)
install(TARGETS number LIBRARY DESTINATION ${NUMBER_PLUGIN_INSTALL_DIR} COMPONENT boxhost)
install(FILES examples/number-help.json DESTINATION ${NUMBER_PLUGIN_INSTALL_DIR}
  COMPONENT boxhost)
install(FILES locale/de.po DESTINATION ${NUMBER_LOCALE_INSTALL_DIR} COMPONENT boxhost)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/boxhost/examples
  COMPONENT boxhost PATTERN "*.png" EXCLUDE PATTERN plugins EXCLUDE PATTERN host-program EXCLUDE)

install(DIRECTORY host/include/host DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
  FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

# The SDK's documentation, in the dev package's own folder: the guide, the plug-in folders,
# the compatibility policy, the API reference (when Doxygen built it) and the examples.
set(HOSTAPI_DOC_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/doc/libhostapi-dev")
install(FILES docs/writing-plugins.md docs/plugins.md docs/compatibility.md
  DESTINATION ${HOSTAPI_DOC_INSTALL_DIR} COMPONENT dev)
install(DIRECTORY examples/plugins examples/host-program
  DESTINATION ${HOSTAPI_DOC_INSTALL_DIR}/examples COMPONENT dev PATTERN "*.png" EXCLUDE)
if(TARGET reference)
  install(DIRECTORY ${HOSTAPI_REFERENCE_DIR}/ DESTINATION ${HOSTAPI_DOC_INSTALL_DIR}/reference
    COMPONENT dev)
endif()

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
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(HOSTAPI_PC_DOCDIR "${CMAKE_INSTALL_PREFIX}/${HOSTAPI_DOC_INSTALL_DIR}")
else()
  set(HOSTAPI_PC_DOCDIR "\${prefix}/${HOSTAPI_DOC_INSTALL_DIR}")
endif()
foreach(pc hostapi hostapi-embed)
  configure_file(cmake/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${pc_dir} COMPONENT dev)
endforeach()

# The CMake package: find_package(hostapi CONFIG) gives hostapi::hostapi, hostapi::embed,
# hostapi_add_plugin, hostapi_add_boxhost_test, HOSTAPI_PLUGIN_DIR, HOSTAPI_BOXHOST and
# HOSTAPI_DOC_DIR.
include(CMakePackageConfigHelpers)
set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/hostapi)
set(HOSTAPI_BOXHOST_INSTALL_PATH ${CMAKE_INSTALL_BINDIR}/boxhost)
install(EXPORT hostapi-targets NAMESPACE hostapi:: DESTINATION ${cmake_dir} COMPONENT dev)
configure_package_config_file(cmake/hostapi-config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/hostapi-config.cmake INSTALL_DESTINATION ${cmake_dir}
  PATH_VARS NUMBER_PLUGIN_INSTALL_DIR HOSTAPI_BOXHOST_INSTALL_PATH HOSTAPI_DOC_INSTALL_DIR)
# A later version of the same major version serves a request (docs/compatibility.md): the
# library keeps its soname, and its interface only grows, through a major version.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/hostapi-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/hostapi-config.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/hostapi-config-version.cmake cmake/hostapi-plugin.cmake
  cmake/hostapi-boxhost-test.cmake DESTINATION ${cmake_dir} COMPONENT dev)
