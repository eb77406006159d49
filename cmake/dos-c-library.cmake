# The DOS runtime's C library pieces that need nothing of DOS
# (dos/c_library.h): the memory and string functions, the formatting and
# the heap. TAVIKO.EXE links them (cmake/dos-build.cmake); on an x86 host
# the unit tests and the fuzz targets compile the very same sources with the
# same options, their names prefixed (taviko_dos_memcpy, ...), to compare
# them with the host's C library.
set(TAVIKO_DOS_C_SOURCES
  ${CMAKE_SOURCE_DIR}/dos/string.cpp
  ${CMAKE_SOURCE_DIR}/dos/format.cpp
  ${CMAKE_SOURCE_DIR}/dos/heap.cpp)

# A library of those sources and ARGN: the C library's loops must not
# become calls to themselves (or, on the host, to the host's functions),
# and no exception passes through them.
function(taviko_dos_c_library target type)
  add_library(${target} ${type} ${TAVIKO_DOS_C_SOURCES} ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fno-builtin -fno-exceptions
    -fno-asynchronous-unwind-tables
    $<$<CXX_COMPILER_ID:GNU>:-fno-tree-loop-distribute-patterns>)
  taviko_warnings(${target})
endfunction()
