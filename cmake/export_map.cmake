# cmake -DNM=<nm> -DOBJECTS=<file holding the object list> -DNODE=<version node> -DOUT=<map>
#       -DDATA=<data names> -P export_map.cmake
# Writes the linker version script of libkro from its objects: every defined global function
# with C linkage, and the global data named in DATA, are exported under NODE; other data, C++
# symbols (mangled, _Z...) and the compiler's own (DW.ref.*, names with a dot) stay local.
cmake_minimum_required(VERSION 3.25)
file(READ ${OBJECTS} objects)
string(STRIP "${objects}" objects)
if(objects STREQUAL "")
  message(FATAL_ERROR "No objects listed in ${OBJECTS}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/nm_lines.cmake)
dravik_nm_lines(lines -P -g --defined-only ${objects})
set(names)
foreach(line ${lines})
  # "<name> <type> <value> <size>"; the lines naming an object end with a colon.
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*) ([A-Za-z]) ")
    set(name ${CMAKE_MATCH_1})
    set(code ${CMAKE_MATCH_2})
    # T, W and i name code; every other kind of definition is data.
    if(NOT name MATCHES "^_Z" AND (code MATCHES "^[TWi]$" OR name IN_LIST DATA))
      list(APPEND names ${name})
    endif()
  endif()
endforeach()
if(NOT names)
  message(FATAL_ERROR "No C symbol found in the objects of ${OUT}")
endif()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names ";\n    " body)
file(WRITE ${OUT} "${NODE} {\n  global:\n    ${body};\n  local: *;\n};\n")
