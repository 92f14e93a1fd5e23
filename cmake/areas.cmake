# One static library per source folder, named kro_<path with underscores>
# (core/kernel/services/topology -> kro_core_kernel_services_topology). Folders are found, not listed; each one
# declares in cmake/area_uses.cmake its floor and the areas it uses, and the graph runs one
# way: down the floors or along one, never up (cmake/floors.cmake).
set(DRAVIK_AREA_ROOTS core trellio kovala ocrel pintaro utils ruzarezo sulvane)
include(${CMAKE_CURRENT_LIST_DIR}/area_uses.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/floors.cmake)

function(dravik_area_target out dir)
  string(REPLACE "/" "_" name "kro_${dir}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Every folder under the roots that holds sources (or, for header-only areas, headers).
function(dravik_find_area_dirs out)
  set(dirs)
  foreach(root ${DRAVIK_AREA_ROOTS})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${root})
      continue()
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
         ${CMAKE_SOURCE_DIR}/${root}/*.cpp ${CMAKE_SOURCE_DIR}/${root}/*.c
         ${CMAKE_SOURCE_DIR}/${root}/*.h)
    foreach(f ${files})
      get_filename_component(d ${f} DIRECTORY)
      list(APPEND dirs ${d})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  list(SORT dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# Depth-first walk of the declared graph; a folder met again on the current path is a cycle.
function(dravik_check_acyclic dirs)
  set(done)
  foreach(start ${dirs})
    if(start IN_LIST done)
      continue()
    endif()
    set(stack ${start})
    set(path)
    while(stack)
      list(POP_BACK stack top)
      if(top MATCHES "^<leave>(.*)$")
        list(REMOVE_ITEM path ${CMAKE_MATCH_1})
        list(APPEND done ${CMAKE_MATCH_1})
        continue()
      endif()
      if(top IN_LIST done)
        continue()
      endif()
      if(top IN_LIST path)
        message(FATAL_ERROR "Area dependency cycle through ${top}: ${path}")
      endif()
      list(APPEND path ${top})
      list(APPEND stack "<leave>${top}")
      foreach(u ${DRAVIK_USES_${top}})
        if(u IN_LIST path)
          message(FATAL_ERROR "Area dependency cycle: ${path} -> ${u}")
        endif()
        list(APPEND stack ${u})
      endforeach()
    endwhile()
  endforeach()
endfunction()

# Files compiled on their own: each defines an internal helper under a name that another file of
# its area also uses, which a unity build would put in one translation unit. The other files of
# every area are compiled in batches of eight, which roughly halves the library's build.
set(DRAVIK_NO_UNITY_FILES
    core/background/boundary_localisation.cpp core/io/option_files.cpp core/mesh/hybrid.cpp
    core/kernel/services/mesh_walks/point_location.cpp core/kernel/services/mesh_walks/surface_walks.cpp
    core/kernel/volume/cavity/cavity_edges.cpp core/kernel/volume/cavity/edge_hash_bookkeeping.cpp
    core/kernel/volume/cavity/reconnection.cpp core/kernel/driver/kernel_entry.cpp
    core/kernel/driver/sequencer.cpp core/kernel/metric/estimate/flow_variables.cpp
    core/kernel/services/meshdb/init.cpp core/kernel/services/metric_algebra/mapped_surface.cpp
    core/kernel/services/normals/most_normal.cpp core/kernel/services/normals/vertex_normals.cpp
    core/kernel/volume/optim/volume_optimisation.cpp core/kernel/volume/point_removal/removal_pass.cpp
    core/kernel/services/ridge/ridge_detection.cpp core/kernel/services/search/triangle_filters.cpp
    core/kernel/metric/sources/source_file.cpp core/kernel/surface/operators/edge_insertion.cpp
    core/kernel/surface/operators/face_swaps.cpp core/kernel/surface/operators/steiner_points.cpp
    core/kernel/surface/operators/surface_report.cpp core/kernel/surface/operators/surface_point_placement.cpp
    core/kernel/metric/surface_metric/quadric_fit.cpp core/kernel/metric/surface_metric/surface_metric_driver.cpp
    core/kernel/surface/surface_pass/edge_adaptation.cpp core/kernel/surface/surface_pass/edge_swap_passes.cpp
    core/kernel/surface/surface_pass/vertex_smoothing.cpp core/kernel/volume/swap/iso_swap.cpp
    core/kernel/volume/volume_operators/frontal_generation.cpp
    core/kernel/volume/volume_operators/long_edges.cpp core/kernel/services/mesh_walks/wall_distance.cpp
    core/kernel/surface/operators/point_collapse.cpp core/mesh/options.cpp
    core/kernel/volume/edge_operators/split.cpp core/kernel/base/minimise/lbfgs.cpp
    core/kernel/volume/placement/point_minimisation.cpp ruzarezo/log_simplex/polynomial.cpp
    core/kernel/surface/surrogate/cubic_net_writers.cpp core/kernel/surface/surface_pass/cad_localisation.cpp
    core/kernel/surface/surrogate/face_quadtree.cpp)
foreach(f ${DRAVIK_NO_UNITY_FILES})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()

function(dravik_collect_areas out)
  dravik_find_area_dirs(dirs)
  set(areas)
  foreach(d ${dirs})
    if(NOT DEFINED DRAVIK_USES_${d})
      message(FATAL_ERROR "Area ${d} declares no uses: add it to cmake/area_uses.cmake")
    endif()
    foreach(u ${DRAVIK_USES_${d}})
      if(NOT u IN_LIST dirs)
        message(FATAL_ERROR "Area ${d} uses ${u}, which is no area")
      endif()
    endforeach()
  endforeach()
  dravik_check_floors("${dirs}")
  foreach(d ${dirs})
    foreach(u ${DRAVIK_USES_${d}})
      dravik_floor_fault(fault ${d} ${u})
      if(fault)
        message(FATAL_ERROR "Area ${fault}: see the floors in cmake/area_uses.cmake")
      endif()
    endforeach()
  endforeach()
  dravik_check_acyclic("${dirs}")
  foreach(d ${dirs})
    dravik_area_target(name ${d})
    file(GLOB dsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    if(dsrcs)
      add_library(${name} STATIC ${dsrcs})
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
      target_link_libraries(${name} PUBLIC Threads::Threads)
      # libkro exports C only (cmake/exports.cmake); inline C++ stays hidden, and calls
      # inside the library bind to the library.
      target_compile_options(${name} PRIVATE -fno-semantic-interposition
                             $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>)
      list(APPEND areas ${name})
    else()
      add_library(${name} INTERFACE)
      target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    endif()
  endforeach()
  foreach(d ${dirs})
    dravik_area_target(name ${d})
    set(deps)
    foreach(u ${DRAVIK_USES_${d}})
      dravik_area_target(t ${u})
      list(APPEND deps ${t})
    endforeach()
    list(APPEND deps ${DRAVIK_LINKS_${d}})
    if(deps)
      get_target_property(kind ${name} TYPE)
      if(kind STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${name} INTERFACE ${deps})
      else()
        target_link_libraries(${name} PUBLIC ${deps})
      endif()
    endif()
  endforeach()
  set(${out} ${areas} PARENT_SCOPE)
  set(DRAVIK_ALL_AREAS ${areas} CACHE INTERNAL "")
  set(DRAVIK_AREA_DIRS ${dirs} CACHE INTERNAL "")
endfunction()
