# A shared library built from area objects exports their C interface only. The link takes a
# version script generated from the objects themselves, so nothing is kept by hand: every
# defined global function with C linkage goes under one version node, the rest (C++ helpers,
# template instances, typeinfo, global data) stays local, and a host that defines a function of
# the same name as an internal helper cannot replace it.
#
# Global data leaves the library only when named in DRAVIK_EXPORTED_DATA: the keyword table of
# the mesh-file library and the counters of the octree predicates, the two the library makes
# public. Its own state (debug trace, kernel flags, hash-table pools) stays inside, where no
# host global of the same name can take its place.
set(DRAVIK_EXPORTED_DATA CptRej ZmfKwdFmt)
# The library's own references bind inside it (a dynamic list leaves preemptible only what it
# names, here nothing): a host that defines a global of one of these names keeps its own, and
# the library's counter updates never land in a host variable. No installed header declares
# CptRej; a host reads the library's counters through the dynamic symbol (dlsym).
set(DRAVIK_PREEMPTIBLE_DATA "")

function(dravik_export_c_only target node)
  set(objects ${ARGN})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_objects.txt)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  set(dynamic ${CMAKE_CURRENT_BINARY_DIR}/${target}.dynamic)
  file(GENERATE OUTPUT ${list_file} CONTENT "${objects}")
  if(DRAVIK_PREEMPTIBLE_DATA)
    list(JOIN DRAVIK_PREEMPTIBLE_DATA ";\n  " preemptible)
    file(GENERATE OUTPUT ${dynamic} CONTENT "{\n  ${preemptible};\n};\n")
    set(binding "LINKER:--dynamic-list=${dynamic}")
  else()
    # The linker takes no empty dynamic list: every reference bound inside is -Bsymbolic.
    file(GENERATE OUTPUT ${dynamic} CONTENT "")
    set(binding "LINKER:-Bsymbolic")
  endif()
  add_custom_command(
    OUTPUT ${map}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJECTS=${list_file} -DNODE=${node} -DOUT=${map}
            "-DDATA=${DRAVIK_EXPORTED_DATA}" -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/export_map.cmake
    DEPENDS ${objects} ${list_file} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/export_map.cmake
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/nm_lines.cmake
    COMMENT "Listing the C interface of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${map})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}" ${binding})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map} ${dynamic})
endfunction()
