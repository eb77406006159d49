# taviko-command on Linux x86-64 without the C library: the start-up and
# the small C library of linux/ over the kernel's system calls, with
# libstdc++, libsupc++ and the unwinder linked statically. Its start maps
# and runs nothing but the program itself.

file(GLOB taviko_lean_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/linux/*.cpp)
add_library(taviko_lean_runtime OBJECT ${taviko_lean_sources})
target_include_directories(taviko_lean_runtime PRIVATE ${CMAKE_SOURCE_DIR})
taviko_warnings(taviko_lean_runtime)
# The start runs before the stack protector's guard exists; the C library's
# loops must not become calls to themselves; no exception passes through
# any of it. Its own definitions are the checked ones.
target_compile_options(taviko_lean_runtime PRIVATE -fno-stack-protector "SHELL:-U _FORTIFY_SOURCE"
  -fno-builtin -fno-tree-loop-distribute-patterns -fno-exceptions -fno-asynchronous-unwind-tables
  -ffunction-sections -fdata-sections)

# The program is small rather than fast (its run is its start and a few
# system calls; the directory work is the same code at either setting), and
# each function and datum sits in a section of its own, so that the link
# leaves out what the program does not call (--gc-sections).
set(taviko_lean_flags $<$<NOT:$<CONFIG:Debug>>:-Os> -ffunction-sections -fdata-sections)
# But for the loops over every name of a directory (an alias among 100,000
# names reads them all), which stay at -O2.
set(taviko_lean_hot_sources ${CMAKE_SOURCE_DIR}/src/base/dos_names.cpp
    ${CMAKE_SOURCE_DIR}/src/base/cp437.cpp ${CMAKE_SOURCE_DIR}/src/platform/posix/host_directory.cpp)

# PROGRAM built from the layers FOLDERS (lowest first), each compiled again
# for it from the same sources (taviko_lean_FOLDER), on that run-time: no C
# library, no start files; the sorted table of frame descriptions
# (--eh-frame-hdr) that the unwinder looks up through _dl_find_object.
function(taviko_lean_program target)
  set(below)
  foreach(folder ${ARGN})
    set(layer taviko_lean_${folder})
    if(NOT TARGET ${layer})
      taviko_sources(sources ${folder})
      add_library(${layer} STATIC ${sources})
      add_dependencies(${layer} taviko_layers_check)
      target_link_libraries(${layer} PUBLIC ${below})
      target_include_directories(${layer} PUBLIC ${CMAKE_SOURCE_DIR}/src)
      target_compile_definitions(${layer} PUBLIC TAVIKO_VERSION="${PROJECT_VERSION}")
      target_compile_options(${layer} PRIVATE ${taviko_lean_flags})
      foreach(source ${sources})
        if(source IN_LIST taviko_lean_hot_sources)
          set_property(SOURCE ${source} TARGET_DIRECTORY ${layer} APPEND PROPERTY COMPILE_OPTIONS
                       $<$<NOT:$<CONFIG:Debug>>:-O2>)
        endif()
      endforeach()
      taviko_warnings(${layer})
    endif()
    list(PREPEND below ${layer})
  endforeach()
  target_compile_options(${target} PRIVATE ${taviko_lean_flags})
  # The layers named once more, highest first, so that the C++ runtime
  # libraries come after the last of them on the link line.
  target_link_libraries(${target} PRIVATE taviko_lean_runtime ${below})
  target_link_options(${target} PRIVATE -static -nostdlib -nostartfiles -Wl,--gc-sections
                      -Wl,--eh-frame-hdr)
  target_link_libraries(${target} PRIVATE -Wl,--start-group stdc++ gcc gcc_eh -Wl,--end-group)
endfunction()
