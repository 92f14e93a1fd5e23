# One process-parallel run of para_host in a fresh folder, then its checks.
# -D HOST, CHECK, DRAVIK: the programs; DATA: tests/data; DIR: the folder (emptied first);
# ARGS: the host's words (;-list); PREP: none | pieces | missing | badmetric | generated |
# blocked (an earlier res.mesh.d/out.meshb, and a folder where its metric would go) | twoboxes
# (two-boxes.mesh, two domains with an inner boundary between them, copied in) | plane
# (square.mesh, triangles only, copied in) | boxball (box-ball.mesh) | rim (cylinder-rim.mesh);
# CODE: the code the run must end with; SHARE: least share of unit edges in the output; FSIZE:
# the largest file in kB the run may write (none when empty);
# SAYS: a text standard error must hold (a run that ends with 0 holds only warnings there); SIZING: the memory words of the piece preparation; AGAIN: the words of a second run that must
# write the same bytes; WAIT: the seconds the run may take (240 by default); LINES: a checker of
# the output's lines and corners against the cube's ridges (tests/core/run/para_lines_check.cpp). Lists come joined
# by '|'. A first word of ARGS that is no option is the host's mode
# (tests/core/run/para_host.c): the twin's output is checked as the run's; the stopped or
# killed child must be named once, with the signal that ended it; the host ended by a signal
# leaves nothing behind, and the run after one ended by a default SIGTERM removes its folder.
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" SIZING "${SIZING}")
string(REPLACE "|" ";" AGAIN "${AGAIN}")
list(GET ARGS 0 mode)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${DATA}/cube.mesh ${DATA}/cube.sol DESTINATION ${DIR})

function(run_step)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "step failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

if(PREP STREQUAL "generated")
  # A finer cube and the metric it was made for: the run keeps its size.
  run_step(${DRAVIK} -in cube.mesh -hmax 0.055 -out fine.meshb -v 0)
elseif(PREP STREQUAL "twoboxes")
  file(COPY ${DATA}/two-boxes.mesh DESTINATION ${DIR})
elseif(PREP STREQUAL "plane")
  file(COPY ${DATA}/square.mesh DESTINATION ${DIR})
elseif(PREP STREQUAL "boxball")
  file(COPY ${DATA}/box-ball.mesh DESTINATION ${DIR})
elseif(PREP STREQUAL "rim")
  file(COPY ${DATA}/cylinder-rim.mesh DESTINATION ${DIR})
elseif(PREP STREQUAL "blocked")
  file(WRITE ${DIR}/res.mesh.d/out.meshb "earlier")
  file(MAKE_DIRECTORY ${DIR}/res.mesh.d/out.solb)
elseif(NOT PREP STREQUAL "none")
  run_step(${HOST} split -in cube.mesh -met cube.sol -npart 4 ${SIZING})
  if(PREP STREQUAL "missing")
    file(REMOVE ${DIR}/split.2.meshb ${DIR}/split.2.solb)
  elseif(PREP STREQUAL "badmetric")
    run_step(${CHECK} bad-metric split.3.meshb split.3.sol)
    file(REMOVE ${DIR}/split.3.solb)
  endif()
endif()

# Prepared pieces are the user's: the run reads them and leaves them as they were.
if(PREP STREQUAL "pieces")
  file(MD5 ${DIR}/split.1.meshb piece_before)
endif()
if(NOT WAIT)
  set(WAIT 240)
endif()
set(limit "")
if(FSIZE)
  # Files beyond FSIZE kB cannot be written (a full disk): the writes fail, SIGXFSZ ignored.
  set(limit sh -c "trap '' XFSZ && ulimit -f ${FSIZE} && exec \"$0\" \"$@\"")
endif()
execute_process(COMMAND ${limit} ${HOST} ${ARGS} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${WAIT})
set(report "${out}\n${err}")
if(NOT rc STREQUAL "${CODE}")
  message(FATAL_ERROR "the run ended with ${rc}, not ${CODE}:\n${report}")
endif()
file(GLOB logs ${DIR}/domain.*.log ${DIR}/dravik.para.*/domain.*.log)
foreach(l ${logs})
  file(READ ${l} text)
  string(APPEND report "${text}")
endforeach()
# Once, from the host: a child that came back to the host's code would close the run again.
string(REGEX MATCHALL "para host: end with code [0-9]+" closing "${report}")
if(NOT closing STREQUAL "para host: end with code ${CODE}")
  message(FATAL_ERROR "closing lines: '${closing}'\n${report}")
endif()
# A run that ends well has nothing to say where errors go: its progress is on standard output.
if(CODE STREQUAL "0")
  string(REGEX REPLACE "[^\n]*## (WARNING|INFO)[^\n]*\n?" "" unexpected "${err}")
  string(STRIP "${unexpected}" unexpected)
  if(NOT unexpected STREQUAL "")
    message(FATAL_ERROR "standard error of a run that ended well:\n${unexpected}")
  endif()
endif()
if(SAYS)
  string(FIND "${err}" "${SAYS}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "standard error does not say '${SAYS}':\n${report}")
  endif()
endif()
if(mode STREQUAL "term-run")
  # The host ended while the children run: nothing of the run is left, no work folder, no
  # temporary file, no output.
  file(GLOB left ${DIR}/dravik.para.* ${DIR}/.*.tmp ${DIR}/out.*)
  if(left)
    message(FATAL_ERROR "left by the ended run: ${left}\n${report}")
  endif()
elseif(mode STREQUAL "term-default")
  # The run that followed removed the folder the ended run could not.
  string(FIND "${out}" "LEFT BY A PARALLEL RUN THAT WAS ENDED, IS REMOVED" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the ended run's work folder was not removed:\n${report}")
  endif()
endif()
foreach(bad "INVALID INTERFACE" "unmatching gids" "para host: a child is left"
        "para host: a child outlived" "para host: a domain ran after" "para host: the run was not"
        "para host: the ended run left no")
  string(FIND "${report}" "${bad}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "'${bad}' printed:\n${report}")
  endif()
endforeach()
# Pintaro's partition dump is a diagnostic: not on a run of the default verbosity.
if(EXISTS ${DIR}/partitions_Brut.meshb)
  message(FATAL_ERROR "partitions_Brut.meshb written")
endif()
if(CODE EQUAL 15 AND logs)
  message(FATAL_ERROR "a child ran before the usage error: ${logs}")
endif()
file(GLOB channels ${DIR}/*.nod ${DIR}/dravik.para.*/*.nod)
if(channels)
  message(FATAL_ERROR "channel files left: ${channels}")
endif()
if(CODE EQUAL 0)
  set(outputs out)
  if(mode STREQUAL "twin")
    list(APPEND outputs twin)
  endif()
  # Every tetrahedron of the cube keeps its reference, 1; the two boxes make one mesh of
  # volume 2, their square between them listed once, with references 1 and 2 kept.
  set(expected 6 ${SHARE} 1)
  if(PREP STREQUAL "twoboxes")
    set(expected 2 ${SHARE} 1,2 2 10 1)
  elseif(PREP STREQUAL "boxball")
    # The unit box minus the ball of radius 0.2: the ball's volume within 3 %.
    set(expected 7 ${SHARE} 3 0.9664896783617088 6.502654824574367 0 0.001)
  elseif(PREP STREQUAL "rim")
    # The cylinder of radius 0.5 and height 1: its volume and area within 1 %.
    set(expected 3 ${SHARE} 1 0.7853981633974483 4.71238898038469 0 0.01)
  endif()
  foreach(o ${outputs})
    execute_process(COMMAND ${CHECK} ${o}.meshb ${o}.solb ${expected} WORKING_DIRECTORY ${DIR}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE figures)
    message("${figures}")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the output ${o} fails its checks")
    endif()
    if(LINES)
      execute_process(COMMAND ${LINES} ${o}.meshb cube.mesh WORKING_DIRECTORY ${DIR}
                      RESULT_VARIABLE rc OUTPUT_VARIABLE figures)
      message("${figures}")
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the output ${o} lost or changed the lines and corners of the cube")
      endif()
    endif()
  endforeach()
  # The work files went with the run.
  file(GLOB work ${DIR}/dravik.para.* ${DIR}/interface.* ${DIR}/domain.*)
  if(NOT PREP STREQUAL "pieces")
    file(GLOB pieces ${DIR}/split.*)
    list(APPEND work ${pieces})
  endif()
  if(work)
    message(FATAL_ERROR "work files left: ${work}")
  endif()
  if(PREP STREQUAL "pieces")
    file(MD5 ${DIR}/split.1.meshb piece_after)
    if(NOT piece_before STREQUAL piece_after)
      message(FATAL_ERROR "the prepared piece split.1.meshb was written over")
    endif()
  endif()
elseif(PREP STREQUAL "blocked")
  # The output is named by its folder, and its mesh does not replace the earlier one alone.
  string(FIND "${err}" "res.mesh.d/out.solb" at)
  file(READ ${DIR}/res.mesh.d/out.meshb earlier)
  file(GLOB stray ${DIR}/res.*b)
  if(at EQUAL -1 OR NOT earlier STREQUAL "earlier" OR stray)
    message(FATAL_ERROR "metric named: ${at}, mesh kept: '${earlier}', written: ${stray}\n"
            "${report}")
  endif()
elseif(PREP STREQUAL "missing" OR PREP STREQUAL "badmetric" OR mode MATCHES "-child")
  # The failing child says why in its own log; the parent names it once, a child ended by a
  # signal with that signal.
  set(ending "ENDED WITH CODE ${CODE}")
  if(mode STREQUAL "stop-child")
    string(FIND "${err}" "STOPPED BY A SIGNAL FOR MORE THAN" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the stopped child is not named:\n${report}")
    endif()
    set(ending "KILLED BY SIGNAL 9 \\(SIGKILL\\)")
  elseif(mode MATCHES "kill-child")
    string(REGEX MATCH "para host: killed domain ([0-9]+)" killed "${out}")
    if(NOT killed)
      message(FATAL_ERROR "no child was killed:\n${report}")
    endif()
    set(domain ${CMAKE_MATCH_1})
    set(ending "DOMAIN ${domain} KILLED BY SIGNAL 9 \\(SIGKILL\\)")
    # The host's handler and the run both wait for the child: when the handler takes its
    # status first, the child's own record is missing and only that a signal ended it is known;
    # when the run does, it names the signal. Which comes first is the system's choice.
    if(mode MATCHES "reap-chld")
      set(ending "DOMAIN ${domain} (KILLED BY SIGNAL 9 \\(SIGKILL\\)|ENDED WITHOUT ITS CODE, BY A SIGNAL)")
    endif()
  endif()
  string(REGEX MATCHALL "${ending}" named "${err}")
  list(LENGTH named n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "the failed child is named ${n} times:\n${report}")
  endif()
endif()
if(AGAIN)
  # The same run with another process count: the global numbers do not hang on timing.
  file(MD5 ${DIR}/out.meshb mesh1)
  file(MD5 ${DIR}/out.solb met1)
  file(GLOB pieces ${DIR}/split.* ${DIR}/interface.* ${DIR}/out.* ${DIR}/domain.*)
  file(REMOVE ${pieces})
  run_step(${HOST} ${AGAIN})
  file(MD5 ${DIR}/out.meshb mesh2)
  file(MD5 ${DIR}/out.solb met2)
  if(NOT mesh1 STREQUAL mesh2 OR NOT met1 STREQUAL met2)
    message(FATAL_ERROR "the run ${AGAIN} wrote other bytes")
  endif()
endif()
file(REMOVE_RECURSE ${DIR})
