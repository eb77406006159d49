# TAVIKO.EXE for MS-DOS on a 386 or later: the host's g++ in 32-bit mode,
# linked by ld into a flat image behind the real-mode start-up in dos/.
#   cmake -S . -B build-dos -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/dos-i386.cmake
# Needs g++-multilib (Debian's 32-bit libstdc++), nasm and binutils.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(TAVIKO_DOS ON)

find_program(CMAKE_CXX_COMPILER NAMES g++ REQUIRED)
find_program(CMAKE_LINKER NAMES ld REQUIRED)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Our own code for the 386; no position independence, no control-flow
# protection, no stack protector (its canary would sit at GS:14h), no
# thread-safe statics (one thread), every function in its own section so
# that the link keeps only what is called, a stack kept to 4 bytes (nothing
# here needs more), no run-time type information beyond what exceptions
# need (nothing else asks), and the program optimised as a whole at the link.
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=i386 -mtune=i486 -fno-pic -fno-pie -fcf-protection=none -fno-stack-protector -fno-threadsafe-statics -U_FORTIFY_SOURCE -ffunction-sections -fdata-sections -mpreferred-stack-boundary=2 -fno-rtti -flto")

# Optimised for size: the image is loaded from disk at every run and lives
# in conventional memory. The per-configuration flags are set in
# dos-flags.cmake, read after CMake's own defaults for the compiler (which
# would otherwise add -O3 behind an -Os given here).
set(CMAKE_USER_MAKE_RULES_OVERRIDE_CXX ${CMAKE_CURRENT_LIST_DIR}/dos-flags.cmake)

foreach(library libstdc++.a libgcc.a libgcc_eh.a)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -m32 -print-file-name=${library}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND TAVIKO_DOS_RUNTIME_LIBRARIES ${path})
endforeach()
list(JOIN TAVIKO_DOS_RUNTIME_LIBRARIES " " dos_libraries)

# Linked by g++ for its link-time optimisation, which drives ld with the
# same options as before.
find_program(CMAKE_AR NAMES gcc-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES gcc-ranlib REQUIRED)
set(dos_link_options "-Wl,--gc-sections,--no-warn-rwx-segments,--build-id=none")
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> -flto-partition=one -static -no-pie -nostdlib ${dos_link_options} -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/../dos/image.ld -Wl,-Map=<TARGET>.map <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -Wl,--start-group ${dos_libraries} -Wl,--end-group")
