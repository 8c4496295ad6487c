# Makes the deken packages (cmake -P, from the target pd-deken): installs the components
# "pd" and "pd64" of BUILD_DIR into a scratch prefix, copies the number folder with every
# link resolved (a zip keeps no links) once for each precision, zips it and writes the
# SHA-256 of each archive beside it. Deken names a package LIBRARY[vVERSION](OS-ARCH-FLOAT).
foreach(var BUILD_DIR VERSION ARCH SUFFIX64 OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "deken.cmake: ${var} is not set")
  endif()
endforeach()
set(stage ${OUT}/deken-stage)
file(REMOVE_RECURSE ${stage})
foreach(component pd pd64)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${component}
                  --prefix ${stage}/prefix --strip OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "deken.cmake: installing the component ${component} failed")
  endif()
endforeach()
set(installed ${stage}/prefix/lib/pd/extra/number)

# package(FLOAT SUFFIX): the package for Pd of FLOAT bits, whose externals end in SUFFIX.
function(package float suffix)
  set(folder ${stage}/${float}/number)
  file(MAKE_DIRECTORY ${folder})
  file(GLOB files LIST_DIRECTORIES false ${installed}/*)
  foreach(file ${files})
    get_filename_component(name ${file} NAME)
    # The other precision's externals stay out, and so does the host library's file
    # under its full version: the loader asks for the name libhostapi.so.0, which the
    # copy of its link holds. The link floatbox is made below.
    if((name MATCHES "\\.pd_linux$|${SUFFIX64}$" AND NOT name STREQUAL "number${suffix}") OR
       name MATCHES "\\.so\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
      continue()
    endif()
    file(REAL_PATH ${file} real)
    file(COPY_FILE ${real} ${folder}/${name})
  endforeach()
  # [floatbox] typed first finds the same external under its own name.
  file(COPY_FILE ${folder}/number${suffix} ${folder}/floatbox${suffix})
  set(dek "${OUT}/number[v${VERSION}](Linux-${ARCH}-${float}).dek")
  file(REMOVE ${dek})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${dek} --format=zip number
                  WORKING_DIRECTORY ${stage}/${float} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "deken.cmake: cannot make ${dek}")
  endif()
  file(SHA256 ${dek} sum)
  file(WRITE ${dek}.sha256 "${sum}\n")
  message(STATUS "Made ${dek}")
endfunction()
package(32 .pd_linux)
package(64 ${SUFFIX64})
file(REMOVE_RECURSE ${stage})
