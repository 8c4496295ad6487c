# Debian packages, made by CPack from the install components (cmake/install.cmake):
#
#   cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
#   cmake --build build && (cd build && cpack -G DEB)
#
# Each package is one install component, declared below with number_package(). To add a
# package: give its files their own COMPONENT in the install rules and declare it here.
# Binaries are stripped, their debug symbols going to NAME-dbgsym packages when the build
# has them; each package depends on what dpkg-shlibdeps finds its binaries need, plus
# what its declaration lists.

set(NUMBER_PACKAGE_MAINTAINER "" CACHE STRING
  "The packages' maintainer, 'NAME <EMAIL>' (empty: \$DEBFULLNAME <\$DEBEMAIL>)")
set(NUMBER_PACKAGE_COPYRIGHT "the numberbox developers" CACHE STRING
  "The copyright holders named in the packages' copyright files")
set(NUMBER_PACKAGE_LICENSE "not yet chosen; all rights reserved" CACHE STRING
  "The licence named in the packages' copyright files")

set(maintainer "${NUMBER_PACKAGE_MAINTAINER}")
if(maintainer STREQUAL "" AND DEFINED ENV{DEBEMAIL})
  set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  string(STRIP "${maintainer}" maintainer)
endif()
if(maintainer STREQUAL "")
  set(maintainer "numberbox developers <numberbox@localhost>")
  message(STATUS "Packages: no maintainer set (NUMBER_PACKAGE_MAINTAINER or DEBEMAIL); "
    "using '${maintainer}'")
endif()
set(NUMBER_PACKAGE_MAINTAINER_FIELD "${maintainer}")
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "Packages install into /usr: configure with -DCMAKE_INSTALL_PREFIX=/usr "
    "for the Debian library folder (${CMAKE_INSTALL_LIBDIR} now)")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME numberbox)
set(CPACK_PACKAGE_VENDOR "${NUMBER_PACKAGE_COPYRIGHT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The host library ships in the boxhost package, beside the binaries that need it.
# dpkg-shlibdeps runs in the package's staging root.
string(REGEX REPLACE "^/" "" libdir "${CMAKE_INSTALL_LIBDIR}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${libdir}")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "usr/${libdir}")
endif()
# A build with debug information gives each package a NAME-dbgsym package of it (the
# binaries shipped are stripped); other builds are stripped alone.
if(CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$")
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
else()
  set(CPACK_STRIP_FILES ON)
endif()
set(CPACK_COMPONENTS_ALL)

# number_package(COMPONENT NAME package SECTION section SUMMARY line
#                [DESCRIPTION paragraph] [DEPENDS dependency...])
# Declares the package made of COMPONENT's files, with its copyright file.
macro(number_package component)
  cmake_parse_arguments(pkg "" "NAME;SECTION;SUMMARY;DESCRIPTION" "DEPENDS" ${ARGN})
  string(TOUPPER ${component} upper)
  list(APPEND CPACK_COMPONENTS_ALL ${component})
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${pkg_NAME})
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${pkg_SECTION})
  string(STRIP "${pkg_DESCRIPTION}" pkg_DESCRIPTION)
  set(CPACK_COMPONENT_${upper}_DESCRIPTION "${pkg_SUMMARY}\n${pkg_DESCRIPTION}")
  string(JOIN ", " CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS ${pkg_DEPENDS})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in
    ${CMAKE_BINARY_DIR}/packaging/${pkg_NAME}/copyright @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${pkg_NAME}/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${pkg_NAME} COMPONENT ${component})
endmacro()

number_package(boxhost NAME boxhost SECTION sound
  SUMMARY "number box plug-in with its host library and the boxhost program"
  DESCRIPTION [[
boxhost loads box plug-ins, builds patchers of boxes and patch cords, drives
them from scripts or an interactive window, prints what the boxes send and
renders pictures of them. This package holds boxhost, the host library and the
number box plug-in, with its catalogues, examples and manual page.]]
  DEPENDS fonts-dejavu-core)
number_package(dev NAME libhostapi-dev SECTION libdevel
  SUMMARY "development files for box plug-ins of boxhost"
  DESCRIPTION [[
The C headers of the host API, its pkg-config file and its CMake package
(find_package(hostapi) with hostapi_add_plugin), for building box plug-ins
that boxhost loads.]]
  DEPENDS "boxhost (= ${PROJECT_VERSION})")

include(CPack)
