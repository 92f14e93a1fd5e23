# cmake -DSOURCE_DIR=<root> -P check_option_slots.cmake
# Fails when code under core/ or tests/ addresses a slot of the kernel option block by its bare
# number (iopt[70], io(71), dopt(84), ...) instead of its name in
# core/kernel/base/options/option_slots.h. Comments may quote slot numbers; declarations of whole
# blocks (int iopt[100]) are not slots.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp ${SOURCE_DIR}/core/*.c
     ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.c)
set(block "(iopt|dopt|io|dp)")
set(bare "(^|[^A-Za-z0-9_.>])${block}[ \t]*[[(][ \t]*[0-9]+[ \t]*[])+*-]")
set(member "(\\.|->)${block}[ \t]*[[(][ \t]*[0-9]+[ \t]*[])+*-]")
set(bad 0)
foreach(f ${files})
  file(READ ${f} text)
  if(NOT text MATCHES "${block}[ \t]*[[(][ \t]*[0-9]")
    continue()
  endif()
  # Comments and string literals out, then declarations of whole blocks.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "(int|double|>)[ \t]+${block}[ \t]*[[(][ \t]*[0-9]+[ \t]*[])]" "" text
         "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    if(line MATCHES "${bare}" OR line MATCHES "${member}")
      string(STRIP "${line}" line)
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
      message(SEND_ERROR "${rel}: bare option slot in: ${line}")
      set(bad 1)
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Option slots addressed by number: name them (see option_slots.h)")
endif()
message(STATUS "Every option slot in core/ and tests/ is addressed by its name")
