# A shared library built from area objects exports their C interface only. The link takes a
# version script generated from the objects themselves, so nothing is kept by hand: every
# defined global symbol with C linkage goes under one version node, the rest (C++ helpers,
# template instances, typeinfo) stays local, and a host that defines a function of the same
# name as an internal helper cannot replace it. -Bsymbolic-functions binds the library's own
# calls to its exported routines as well.
function(dravik_export_c_only target node)
  set(objects ${ARGN})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_objects.txt)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(GENERATE OUTPUT ${list_file} CONTENT "${objects}")
  add_custom_command(
    OUTPUT ${map}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJECTS=${list_file} -DNODE=${node} -DOUT=${map}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/export_map.cmake
    DEPENDS ${objects} ${list_file} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/export_map.cmake
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/nm_lines.cmake
    COMMENT "Listing the C interface of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${map})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}"
                      "LINKER:-Bsymbolic-functions")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
