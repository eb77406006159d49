# The layering test: cmake -DSOURCE_DIR=<checkout> -P cmake/check-layers.cmake
#
# Reads the layer list of cmake/layers.cmake (bottom up) and fails, naming
# every offending line, when a file under src/ includes "NAME/..." of a
# layer listed above its own. The unit tests (*_test.cpp) may also include
# the test support (src/testing/); the code of one system (a posix/, win32/
# or dos/ folder) includes no other system's folder; a system's support.h
# is included only by that system's folders.

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<checkout> -P check-layers.cmake")
endif()
set(systems posix win32 dos)

include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
set(layers ${TAVIKO_LAYERS})

set(faults 0)
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[a-z_]+" own ${file})
  list(FIND layers ${own} own_rank)
  if(own_rank EQUAL -1)
    message(SEND_ERROR "src/${file}: its folder src/${own}/ is not in the layer list of cmake/layers.cmake")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  set(own_system "")
  if(file MATCHES "^[a-z_]+/(posix|win32|dos)/")
    set(own_system ${CMAKE_MATCH_1})
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} includes REGEX "^#include \"[a-z_]+/")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${include}")
    string(REGEX MATCH "^[a-z_]+" layer ${target})
    list(FIND layers ${layer} rank)
    if(rank EQUAL -1)
      # Not one of ours (the DOS runtime's dos/ headers).
      continue()
    endif()
    set(target_system "")
    if(target MATCHES "^[a-z_]+/(posix|win32|dos)/")
      set(target_system ${CMAKE_MATCH_1})
    endif()
    set(fault "")
    if(rank GREATER own_rank AND NOT (layer STREQUAL "testing" AND file MATCHES "_test\\.cpp$"))
      set(fault "src/${layer}/ is above src/${own}/ in the layer list of cmake/layers.cmake")
    elseif(NOT own_system STREQUAL "" AND NOT target_system STREQUAL ""
           AND NOT own_system STREQUAL target_system)
      set(fault "${own_system} code includes ${target_system} code")
    elseif(target MATCHES "/support\\.h$" AND NOT own_system STREQUAL target_system)
      set(fault "a system's support header is for that system's folders only")
    endif()
    if(NOT fault STREQUAL "")
      message(SEND_ERROR "src/${file}: #include \"${target}\": ${fault}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files file_count)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
list(JOIN layers " < " order)
message(STATUS "${file_count} files include down the layers: ${order}")
