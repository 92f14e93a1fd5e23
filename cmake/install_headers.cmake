# Install-time part of cmake/install.cmake: copies the host interface, DRAVIK_PUBLIC_HEADERS and
# every header of the tree their installed part includes, keeping their folder under
# DRAVIK_HEADER_DEST so that their own #include "core/..." lines resolve there.
#
# A header of the tree declares its C interface inside extern "C" and may go on, under the same
# #ifdef __cplusplus that closes it, with what the library keeps to itself: its C++ internals,
# the C routines it exports by name for its own use, and the headers only those need. None of
# that is installed: the installed copy ends where the C interface ends.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

set(closing "#ifdef __cplusplus\n}\n")
string(LENGTH "${closing}" closing_length)
# The installed text of header h (the C interface, without what follows it for the library
# alone) into the variable named by out.
function(installed_text h out)
  file(READ ${DRAVIK_SOURCE_DIR}/${h} text)
  if(NOT text MATCHES "extern \"C\"")
    message(FATAL_ERROR "Public header ${h} declares no C interface")
  endif()
  string(FIND "${text}" "${closing}" at REVERSE)
  if(at LESS 0)
    message(FATAL_ERROR "Public header ${h} does not close its extern \"C\" block")
  endif()
  math(EXPR at "${at} + ${closing_length}")
  string(SUBSTRING "${text}" 0 ${at} head)
  string(SUBSTRING "${text}" ${at} -1 tail)
  string(FIND "${tail}" "#endif" end)
  string(SUBSTRING "${tail}" 0 ${end} internals)
  # The cut ends at the first #endif: a conditional among the internals would end it early.
  if(internals MATCHES "#[ \t]*if")
    message(FATAL_ERROR "Public header ${h}: preprocessor conditional in its C++ part")
  endif()
  string(SUBSTRING "${tail}" ${end} -1 tail)
  set(${out} "${head}${tail}" PARENT_SCOPE)
endfunction()

set(queue ${DRAVIK_PUBLIC_HEADERS})
set(public)
while(queue)
  list(POP_FRONT queue h)
  if(h IN_LIST public)
    continue()
  endif()
  if(NOT EXISTS ${DRAVIK_SOURCE_DIR}/${h})
    message(FATAL_ERROR "Public header ${h} not found under ${DRAVIK_SOURCE_DIR}")
  endif()
  list(APPEND public ${h})
  get_filename_component(dir ${h} DIRECTORY)
  installed_text(${h} text)
  # Staged in the build tree, then installed, so that DESTDIR and the manifest apply.
  file(WRITE ${DRAVIK_HEADER_STAGE}/${h} "${text}")
  file(STRINGS ${DRAVIK_HEADER_STAGE}/${h} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line ${lines})
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(inc ${CMAKE_MATCH_1})
    if(NOT EXISTS ${DRAVIK_SOURCE_DIR}/${inc} AND EXISTS ${DRAVIK_SOURCE_DIR}/${dir}/${inc})
      set(inc ${dir}/${inc})
    endif()
    if(NOT EXISTS ${DRAVIK_SOURCE_DIR}/${inc})
      message(FATAL_ERROR "Public header ${h} includes ${inc}, which is not in the tree")
    endif()
    list(APPEND queue ${inc})
  endforeach()
endwhile()

foreach(h ${public})
  get_filename_component(dir ${h} DIRECTORY)
  file(INSTALL ${DRAVIK_HEADER_STAGE}/${h}
       DESTINATION ${CMAKE_INSTALL_PREFIX}/${DRAVIK_HEADER_DEST}/${dir})
endforeach()
cmake_policy(POP)
