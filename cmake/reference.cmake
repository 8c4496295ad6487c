# The API reference: HTML made by Doxygen from the public headers and the guide, built
# with everything else (the target `reference`, alone with
# `cmake --build build --target reference`) and installed with the SDK's documentation.
# Any warning of Doxygen's (an undocumented declaration, a broken reference) fails the
# build. Without Doxygen (scripts/setup installs it) the rest builds and the reference is
# left out, with a message.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: the API reference is not built (scripts/setup installs it)")
  return()
endif()
set(HOSTAPI_REFERENCE_DIR ${CMAKE_BINARY_DIR}/reference)
file(GLOB reference_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/include/host/*.h
  ${CMAKE_SOURCE_DIR}/host/include/host/*.hpp)
set(HOSTAPI_REFERENCE_MAINPAGE ${CMAKE_SOURCE_DIR}/docs/writing-plugins.md)
set(reference_pages ${HOSTAPI_REFERENCE_MAINPAGE} ${CMAKE_SOURCE_DIR}/docs/compatibility.md)
list(JOIN reference_headers " " headers_text)
list(JOIN reference_pages " " pages_text)
set(HOSTAPI_REFERENCE_INPUT "${pages_text} ${headers_text}")
set(HOSTAPI_REFERENCE_STRIP "${CMAKE_SOURCE_DIR}/host/include ${CMAKE_SOURCE_DIR}/docs")
configure_file(${CMAKE_SOURCE_DIR}/docs/Doxyfile.in ${CMAKE_BINARY_DIR}/Doxyfile @ONLY)
add_custom_command(OUTPUT ${HOSTAPI_REFERENCE_DIR}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${HOSTAPI_REFERENCE_DIR}
  COMMAND Doxygen::doxygen ${CMAKE_BINARY_DIR}/Doxyfile
  DEPENDS ${reference_headers} ${reference_pages} ${CMAKE_BINARY_DIR}/Doxyfile
  COMMENT "Making the API reference with Doxygen" VERBATIM)
add_custom_target(reference ALL DEPENDS ${HOSTAPI_REFERENCE_DIR}/html/index.html)
