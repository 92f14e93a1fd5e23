# Driver of the install tests (see CMakeLists.txt beside it). STEP is
#   tree          install into WORK/prefix; check the layout, the SONAME, the host's run path
#   find_package  build and run the C host through find_package(dravik), and compile every
#                 installed header as C11 and as C++20
#   pkg_config    build and run the C host through pkg-config
cmake_minimum_required(VERSION 3.25)
set(prefix ${WORK}/prefix)
unset(ENV{LD_LIBRARY_PATH})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "tree")
  file(REMOVE_RECURSE ${WORK})
  run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
  set(present ${LIBDIR}/libkro.so ${LIBDIR}/libkro.so.0 ${LIBDIR}/libkro.so.${VERSION}
      ${BINDIR}/dravik include/dravik/core/foundation/exit.h include/dravik/trellio/trellio.h
      include/dravik/core/kernel/topology/topology.h ${LIBDIR}/cmake/dravik/dravikConfig.cmake
      ${LIBDIR}/cmake/dravik/dravikConfigVersion.cmake ${LIBDIR}/pkgconfig/dravik.pc)
  # Private records and C++-only headers stay out.
  set(absent include/dravik/trellio/internal.h include/dravik/trellio/record.h
      include/dravik/core/foundation/table.h include/dravik/core/kernel/common/numbering.h)
  foreach(f ${present})
    if(NOT EXISTS ${prefix}/${f})
      message(FATAL_ERROR "not installed: ${f}")
    endif()
  endforeach()
  foreach(f ${absent})
    if(EXISTS ${prefix}/${f})
      message(FATAL_ERROR "installed, but should not be: ${f}")
    endif()
  endforeach()
  file(GLOB_RECURSE archives ${prefix}/*.a)
  if(archives)
    message(FATAL_ERROR "area archives installed: ${archives}")
  endif()

  run("readelf" ${READELF} -d ${prefix}/${LIBDIR}/libkro.so)
  if(NOT run_out MATCHES "soname: \\[libkro\\.so\\.0\\]")
    message(FATAL_ERROR "libkro has not the SONAME libkro.so.0:\n${run_out}")
  endif()
  run("readelf" ${READELF} -d ${prefix}/${BINDIR}/dravik)
  if(NOT run_out MATCHES "path: \\[\\$ORIGIN/\\.\\./${LIBDIR}\\]")
    message(FATAL_ERROR "dravik does not look for libkro in ../lib:\n${run_out}")
  endif()
  # Found through its run path alone: without arguments it prints its usage and ends normally.
  run("installed dravik" ${prefix}/${BINDIR}/dravik)
  if(NOT run_out MATCHES "usage : dravik -in file")
    message(FATAL_ERROR "installed dravik printed no usage:\n${run_out}")
  endif()
  return()
endif()

set(build ${WORK}/host-${STEP})
file(REMOVE_RECURSE ${build})
set(args -S ${HOST_SOURCE} -B ${build} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=Debug -DDRAVIK_PREFIX=${prefix} "-DCMAKE_C_FLAGS=${HOST_FLAGS}"
    "-DCMAKE_CXX_FLAGS=${HOST_FLAGS}")
if(STEP STREQUAL "find_package")
  list(APPEND args -DDRAVIK_VIA=package -DCMAKE_PREFIX_PATH=${prefix})
  unset(ENV{PKG_CONFIG_PATH})
elseif(STEP STREQUAL "pkg_config")
  list(APPEND args -DDRAVIK_VIA=pkg-config)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
else()
  message(FATAL_ERROR "unknown STEP ${STEP}")
endif()
run("configuring the host" ${CMAKE_COMMAND} ${args})
run("building the host" ${CMAKE_COMMAND} --build ${build} --parallel 2)
run("the host" ${build}/kro_host ${build})
message(STATUS "${run_out}")
