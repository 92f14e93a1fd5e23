# Driver of the install tests (see CMakeLists.txt beside it). STEP is
#   tree          install into WORK/prefix; check the layout, the SONAME, the host's run path
#   find_package  build and run the C host through find_package(dravik), and compile every
#                 installed header as C11 and as C++20; build and run a caller of the
#                 process-parallel and boundary-layer runs, a caller of the handles on several
#                 threads and of the run on arrays, a host of the launch and the handles
#                 alone (no jump buffer of its own; a launch's log beside the host's other
#                 threads), and the dravik program from its source, against the installed tree
#                 alone
#   pkg_config    build and run the C host through pkg-config: in CMake, and with a bare
#                 compiler line as the README gives it
#   pykro         import the installed module and adapt with it
# The library is the one of BUILD_DIR, installed as it stands; only the hosts are built here.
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
      ${BINDIR}/dravik ${BINDIR}/ruzarezo ${LIBDIR}/cmake/dravik/dravikConfig.cmake
      ${LIBDIR}/cmake/dravik/dravikConfigVersion.cmake ${LIBDIR}/pkgconfig/dravik.pc)
  foreach(f ${present})
    if(NOT EXISTS ${prefix}/${f})
      message(FATAL_ERROR "not installed: ${f}")
    endif()
  endforeach()
  # The headers are the C interface of a host (exits, host texts, start-up, run and launch
  # entries, handles, mesh files, the plasma-device and viewer-format libraries) and the records
  # those take; nothing of the kernel's own.
  set(headers core/background/background_record.h core/foundation/exit.h
      core/foundation/logio.h core/handles/handles.h core/input/mesh_input.h
      core/input/messages.h core/input/parser.h core/mesh/mesh_record.h core/mesh/mesh_sizing.h
      core/mesh/options.h core/run/launch.h core/run/run_entries.h
      core/run/startup.h sulvane/sulvane.h trellio/trellio.h utils/nub_interface/entity_types.h
      utils/nub_interface/nub_interface.h utils/nub_interface/nub_object.h
      utils/nub_interface/nub_status.h utils/tuple_hash.h utils/tuple_list.h)
  file(GLOB_RECURSE installed RELATIVE ${prefix}/include/dravik ${prefix}/include/*)
  list(SORT installed)
  if(NOT installed STREQUAL headers)
    message(FATAL_ERROR "installed headers:\n  ${installed}\nexpected:\n  ${headers}")
  endif()
  # The C++ internals that follow the C interface in the tree's headers are not exported.
  foreach(h ${headers})
    file(STRINGS ${prefix}/include/dravik/${h} cxx REGEX "^(namespace|template|class|#include <new>)")
    if(cxx)
      message(FATAL_ERROR "${h} installed with C++ internals: ${cxx}")
    endif()
  endforeach()
  # Nor do the C routines the library exports by name for its own use: the kernel's buffer stop,
  # its debugging print, its handle lookup, its sort comparator, its octree and the parser's
  # helpers.
  foreach(h ${headers})
    file(STRINGS ${prefix}/include/dravik/${h} own
         REGEX "(^|[^A-Za-z0-9_])(dravik_f77throw|dravik_prtTri|dravik_zor2Mesh|cmp_mint|ocpoprback|ocpnw3an|closp30|closp30mrk|isParameter|dravik_pprintf)[ \t]*\\(")
    if(own)
      message(FATAL_ERROR "${h} installed with the library's own routines: ${own}")
    endif()
  endforeach()
  # Every type a header names carries a prefix of the library's, so that none takes a host's.
  foreach(h ${headers})
    file(READ ${prefix}/include/dravik/${h} text)
    string(REGEX MATCHALL "typedef [^;{]*[ *]([A-Za-z_][A-Za-z_0-9]*)(\\[[0-9]*\\])?;" plain "${text}")
    string(REGEX MATCHALL "\n} *([A-Za-z_][A-Za-z_0-9]*);" closing "${text}")
    # Each match ends with ';', a list separator here: the names come without it.
    foreach(d ${plain} ${closing})
      string(REGEX REPLACE "\\[[0-9]*\\]$" "" d "${d}")
      string(REGEX MATCH "[A-Za-z_][A-Za-z_0-9]*$" name "${d}")
      if(NOT name MATCHES "^(kro_|kroi_|Dravik|Zmf|Nub|nub_|Sulvane|Uti)")
        message(FATAL_ERROR "${h} names the type ${name} without a prefix of the library's")
      endif()
    endforeach()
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
  # Found through its run path alone: asked for help it prints its usage and ends normally.
  run("installed dravik" ${prefix}/${BINDIR}/dravik -h)
  if(NOT run_out MATCHES "usage : dravik -in file")
    message(FATAL_ERROR "installed dravik printed no usage:\n${run_out}")
  endif()
  return()
endif()

if(STEP STREQUAL "pykro")
  # Wherever the install put the module, it must load the installed libkro through its run
  # path, from outside the build tree.
  file(GLOB_RECURSE modules ${prefix}/pykro*.so)
  list(LENGTH modules n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "expected one installed pykro module, found: ${modules}")
  endif()
  get_filename_component(site ${modules} DIRECTORY)
  set(ENV{PYTHONPATH} ${site})
  set(ENV{PYTHONDONTWRITEBYTECODE} 1)
  if(PRELOAD)
    set(ENV{LD_PRELOAD} ${PRELOAD})
    set(ENV{ASAN_OPTIONS} "detect_leaks=0:allocator_may_return_null=1")
  endif()
  set(scratch ${WORK}/pykro)
  file(REMOVE_RECURSE ${scratch})
  file(MAKE_DIRECTORY ${scratch})
  execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/installed_pykro.py ${prefix} ${DATA}
                  WORKING_DIRECTORY ${scratch} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installed pykro failed (${rc}):\n${out}\n${err}")
  endif()
  message(STATUS "${out}")
  return()
endif()

set(build ${WORK}/host-${STEP})
file(REMOVE_RECURSE ${build})
set(args -S ${HOST_SOURCE} -B ${build} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=Debug -DDRAVIK_PREFIX=${prefix} "-DCMAKE_C_FLAGS=${HOST_FLAGS}"
    "-DCMAKE_CXX_FLAGS=${HOST_FLAGS}")
if(STEP STREQUAL "find_package")
  list(APPEND args -DDRAVIK_VIA=package -DCMAKE_PREFIX_PATH=${prefix} -DDRAVIK_APPS_SOURCE=${APPS})
  unset(ENV{PKG_CONFIG_PATH})
elseif(STEP STREQUAL "pkg_config")
  list(APPEND args -DDRAVIK_VIA=pkg-config)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
else()
  message(FATAL_ERROR "unknown STEP ${STEP}")
endif()
run("configuring the host" ${CMAKE_COMMAND} ${args})
run("building the host" ${CMAKE_COMMAND} --build ${build} --parallel 2)
run("the host" ${build}/kro_host ${build} ${DATA})
message(STATUS "${run_out}")

if(STEP STREQUAL "find_package")
  set(scratch ${build}/entries)
  file(MAKE_DIRECTORY ${scratch})
  run("the caller of the run entries" ${build}/entry_host ${scratch} ${DATA})
  message(STATUS "${run_out}")
  # Bounded: calls that wait for one another must not wait for ever.
  execute_process(COMMAND ${build}/handle_threads ${DATA} TIMEOUT 120 RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the caller of the handles on threads failed (${rc}):\n${out}\n${err}")
  endif()
  message(STATUS "${err}")
  set(bare ${build}/bare)
  file(MAKE_DIRECTORY ${bare})
  execute_process(COMMAND ${build}/bare_host ${bare} ${DATA} TIMEOUT 300 RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the host of the launch and the handles alone failed (${rc}):\n${out}\n${err}")
  endif()
  message(STATUS "${err}")
  # The shipped program, built from the installed headers, runs and sums its run up.
  set(shipped ${build}/shipped)
  file(MAKE_DIRECTORY ${shipped})
  execute_process(COMMAND ${build}/shipped_dravik -in ${DATA}/cube -met ${DATA}/cube
                          -out ${shipped}/o -imem 1
                  WORKING_DIRECTORY ${shipped} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "dravik: exit code 0 \\(")
    message(FATAL_ERROR "the shipped dravik built from the installed tree failed (${rc}):\n${err}")
  endif()
endif()

if(STEP STREQUAL "pkg_config")
  # As the README builds a host: one compiler line and the flags pkg-config gives, run with
  # nothing in the environment to find the library.
  run("pkg-config" ${PKG_CONFIG} --cflags --libs dravik)
  string(STRIP "${run_out}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(host_flags UNIX_COMMAND "${HOST_FLAGS}")
  set(plain ${build}/plain)
  file(MAKE_DIRECTORY ${plain})
  run("compiling the host by hand" ${C_COMPILER} -std=c11 ${host_flags}
      ${HOST_SOURCE}/kro_host.c ${flags} -o ${plain}/kro_host)
  run("the host built by hand" ${plain}/kro_host ${plain} ${DATA})
  message(STATUS "${run_out}")
endif()
