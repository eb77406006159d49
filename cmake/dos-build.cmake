# The DOS build (cmake/dos-i386.cmake): TAVIKO.EXE, the small programs that
# the DOSBox tests use, and those tests.

set(CMAKE_ASM_NASM_OBJECT_FORMAT elf32)
enable_language(ASM_NASM)
find_program(TAVIKO_NASM nasm REQUIRED)

# The start-up contract (dos/startup.inc) as C++ constants of the same
# names, for runtime.cpp's static_asserts: every "NAME equ NUMBER" line.
function(taviko_dos_startup_layout include_file header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${include_file})
  file(STRINGS ${include_file} lines REGEX "^[A-Z][A-Z0-9_]* +equ +(0x[0-9A-Fa-f]+|[0-9]+)")
  set(text "// Made by cmake/dos-build.cmake from dos/startup.inc; do not edit.\n")
  string(APPEND text "#pragma once\n\n#include <cstdint>\n\nnamespace taviko::dos::startup {\n\n")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^([A-Z0-9_]+) +equ +([0-9A-Fa-fx]+).*" "\\1;\\2" pair "${line}")
    list(GET pair 0 name)
    list(GET pair 1 value)
    string(APPEND text "inline constexpr std::uint32_t ${name} = ${value};\n")
  endforeach()
  string(APPEND text "\n}  // namespace taviko::dos::startup\n")
  file(CONFIGURE OUTPUT ${header} CONTENT "${text}" @ONLY)
endfunction()
set(dos_generated ${CMAKE_BINARY_DIR}/generated)
taviko_dos_startup_layout(${CMAKE_SOURCE_DIR}/dos/startup.inc ${dos_generated}/dos/startup_layout.h)

# The image's run-time start and C library: the pieces the host's tests
# check too (cmake/dos-c-library.cmake), and the rest.
include(${CMAKE_SOURCE_DIR}/cmake/dos-c-library.cmake)
taviko_dos_c_library(taviko_dos_c_library OBJECT)
add_library(taviko_dos_runtime OBJECT
  dos/runtime.asm dos/runtime.cpp dos/cpu_emulation.cpp dos/libc.cpp dos/stdio.cpp dos/memory.cpp
  dos/unwind_lookup.cpp)
target_include_directories(taviko_dos_runtime PRIVATE ${CMAKE_SOURCE_DIR} ${dos_generated}
  $<$<COMPILE_LANGUAGE:ASM_NASM>:${CMAKE_SOURCE_DIR}/dos>)
set_source_files_properties(dos/runtime.asm PROPERTIES OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/dos/startup.inc)
# The C library's loops must not become calls to themselves.
set_source_files_properties(dos/libc.cpp dos/stdio.cpp PROPERTIES
  COMPILE_OPTIONS "-fno-builtin;-fno-tree-loop-distribute-patterns")
# No exception passes through the start, the C library (but operator new,
# in memory.cpp) or the processor's emulation: they need no unwind tables.
set_property(SOURCE dos/runtime.cpp dos/libc.cpp dos/stdio.cpp dos/cpu_emulation.cpp APPEND
  PROPERTY COMPILE_OPTIONS "-fno-exceptions;-fno-asynchronous-unwind-tables")
# The C library stays out of the link-time optimisation: its functions are
# the ones the compiler's own calls of memcpy and the like must reach.
target_compile_options(taviko_dos_runtime PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -fno-lto>)
target_compile_options(taviko_dos_c_library PRIVATE -fno-lto)
# The DOS platform code calls down to real mode through dos/real_mode.h.
target_include_directories(taviko_platform PRIVATE ${CMAKE_SOURCE_DIR}/dos)

# A DOS program: the linked image (NAME.elf) and, beside it, EXE_NAME.
function(taviko_dos_program target exe_name)
  add_executable(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES SUFFIX ".elf" LINK_DEPENDS
    "${CMAKE_SOURCE_DIR}/dos/image.ld;${CMAKE_SOURCE_DIR}/dos/start.asm;${CMAKE_SOURCE_DIR}/dos/startup.inc;${CMAKE_SOURCE_DIR}/dos/machine.asm;${CMAKE_SOURCE_DIR}/dos/vcpi.asm;${CMAKE_SOURCE_DIR}/dos/dpmi.asm;${CMAKE_SOURCE_DIR}/dos/make_exe.sh")
  target_link_libraries(${target} PRIVATE taviko_dos_runtime taviko_dos_c_library)
  taviko_warnings(${target})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND bash ${CMAKE_SOURCE_DIR}/dos/make_exe.sh $<TARGET_FILE:${target}>
            ${CMAKE_BINARY_DIR}/${exe_name} ${CMAKE_SOURCE_DIR}/dos/start.asm
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${exe_name}
    VERBATIM)
endfunction()

taviko_dos_program(taviko TAVIKO.EXE src/run/main.cpp)
target_link_libraries(taviko PRIVATE taviko_run)

if(TAVIKO_TESTS)
  enable_testing()
  # DOSTIME.EXE prints the DOS time; HOG.EXE runs a program in as little
  # memory as it loads in; PROBE.EXE shows what a child is handed.
  taviko_dos_program(taviko_dos_time DOSTIME.EXE tests/e2e-dos/dos_time.cpp)
  taviko_dos_program(taviko_memory_hog HOG.EXE tests/e2e-dos/memory_hog.cpp)
  taviko_dos_program(taviko_probe PROBE.EXE tests/e2e-dos/probe.cpp)
  # CMOVTEST.EXE checks the runtime's CMOVcc emulation; DEEP.EXE exhausts
  # the stack.
  taviko_dos_program(taviko_cmov_check CMOVTEST.EXE tests/e2e-dos/cmov_check.cpp)
  taviko_dos_program(taviko_deep_stack DEEP.EXE tests/e2e-dos/deep_stack.cpp)
  # These call the runtime's real-mode services as "dos/real_mode.h".
  foreach(program taviko_dos_time taviko_memory_hog taviko_probe taviko_deep_stack)
    target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR})
  endforeach()
  # SCRDUMP.COM writes the text screen; GRAPHICS.COM switches to graphics;
  # KEYS.COM types into the keyboard buffer; ROW25.COM moves the cursor to
  # the last row.
  foreach(program SCRDUMP:screen_dump GRAPHICS:graphics_mode KEYS:keys ROW25:cursor_row25)
    string(REPLACE ":" ";" parts ${program})
    list(GET parts 0 com_name)
    list(GET parts 1 source)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${com_name}.COM
      COMMAND ${TAVIKO_NASM} -f bin -o ${CMAKE_BINARY_DIR}/${com_name}.COM
              ${CMAKE_SOURCE_DIR}/tests/e2e-dos/${source}.asm
      DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e-dos/${source}.asm
      VERBATIM)
    add_custom_target(taviko_dos_${source} ALL DEPENDS ${CMAKE_BINARY_DIR}/${com_name}.COM)
  endforeach()
  # MCBLIST.COM lists DOS's memory blocks; XMSEAT.COM takes XMS memory
  # away (of the DOS machine's tests too).
  foreach(source mcblist xmseat)
    string(TOUPPER ${source} com_name)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${com_name}.COM
      COMMAND ${TAVIKO_NASM} -f bin -o ${CMAKE_BINARY_DIR}/${com_name}.COM
              ${CMAKE_SOURCE_DIR}/tests/dos-machine/${source}.asm
      DEPENDS ${CMAKE_SOURCE_DIR}/tests/dos-machine/${source}.asm
      VERBATIM)
    add_custom_target(taviko_dos_${source} ALL DEPENDS ${CMAKE_BINARY_DIR}/${com_name}.COM)
  endforeach()

  # The POSIX build's taviko, for comparing byte streams; built by the test
  # from these sources when not given.
  set(TAVIKO_POSIX_TAVIKO "" CACHE FILEPATH "A POSIX build's taviko, for the DOS stream test")
  file(GLOB dos_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e-dos/*_test.sh)
  foreach(script ${dos_scripts})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME e2e-dos.${name} COMMAND bash ${script})
    set_tests_properties(e2e-dos.${name} PROPERTIES
      ENVIRONMENT "TAVIKO_EXE=${CMAKE_BINARY_DIR}/TAVIKO.EXE;DOSTIME_EXE=${CMAKE_BINARY_DIR}/DOSTIME.EXE;HOG_EXE=${CMAKE_BINARY_DIR}/HOG.EXE;PROBE_EXE=${CMAKE_BINARY_DIR}/PROBE.EXE;CMOVTEST_EXE=${CMAKE_BINARY_DIR}/CMOVTEST.EXE;DEEP_EXE=${CMAKE_BINARY_DIR}/DEEP.EXE;SCRDUMP_COM=${CMAKE_BINARY_DIR}/SCRDUMP.COM;GRAPHICS_COM=${CMAKE_BINARY_DIR}/GRAPHICS.COM;KEYS_COM=${CMAKE_BINARY_DIR}/KEYS.COM;ROW25_COM=${CMAKE_BINARY_DIR}/ROW25.COM;MCBLIST_COM=${CMAKE_BINARY_DIR}/MCBLIST.COM;XMSEAT_COM=${CMAKE_BINARY_DIR}/XMSEAT.COM;TAVIKO_POSIX=${TAVIKO_POSIX_TAVIKO};TAVIKO_POSIX_BUILD_DIR=${CMAKE_BINARY_DIR}/posix;TAVIKO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      TIMEOUT 300)
  endforeach()
endif()

# The FreeDOS package (TAVIKO.ZIP) and the test of its contents.
include(${CMAKE_SOURCE_DIR}/cmake/freedos-package.cmake)
