# The hardening of the programs, for every build but the DOS one (which has
# its own flags, cmake/dos-flags.cmake). What each build takes:
#
#   POSIX      position-independent executables, the stack protector,
#              _FORTIFY_SOURCE (3 where the compiler gives object sizes known
#              only at run time, else 2), -fcf-protection where the compiler
#              has it, full RELRO (-z relro -z now: every relocation done at
#              the start, then the GOT and the vtables made read-only);
#              taviko-command linked as a static PIE where the toolchain links
#              one (taviko_command_link)
#   sanitizers and fuzz targets: the same, but for _FORTIFY_SOURCE, whose
#              checked copies the sanitizers' interceptors would not see, and
#              the static link, as the sanitizers' run-time is a shared one
#   Windows    the stack protector and _FORTIFY_SOURCE (libssp, linked
#              statically with the rest), an image placed at random (64-bit
#              ASLR) and a stack and heap that do not execute
#
# _FORTIFY_SOURCE takes effect only in an optimised build, so it is left out
# of Debug builds.

# taviko_command_link(TARGET): taviko-command, started once per slot, as a
# static PIE where the toolchain links one, so that its start loads no
# shared library; else as the other programs (taviko_static_runtime). A
# static PIE takes -static-pie alone: beside -pie, or beside
# -static-libstdc++ (whose -Bdynamic after libstdc++ brings the shared C
# library back), GCC links a dynamic program.
function(taviko_command_link target)
  if(TAVIKO_STATIC_PIE_WORKS AND NOT TAVIKO_SANITIZE AND NOT TAVIKO_FUZZ)
    set_target_properties(${target} PROPERTIES TAVIKO_STATIC_PIE ON)
    target_link_options(${target} PRIVATE -static-pie)
  else()
    taviko_static_runtime(${target})
  endif()
endfunction()

if(TAVIKO_DOS OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

set(taviko_instrumented OFF)
if(TAVIKO_SANITIZE OR TAVIKO_FUZZ)
  set(taviko_instrumented ON)
endif()

# The stack protector's flag must reach the link too on Windows, where it
# brings libssp in.
add_compile_options(-fstack-protector-strong)
if(WIN32)
  add_link_options(-fstack-protector-strong)
endif()

if(NOT taviko_instrumented)
  check_cxx_source_compiles([[
    #if !defined(__has_builtin)
    #error no __has_builtin
    #elif !__has_builtin(__builtin_dynamic_object_size)
    #error no __builtin_dynamic_object_size
    #endif
    int main() { return 0; }]] TAVIKO_HAVE_DYNAMIC_OBJECT_SIZE)
  set(taviko_fortify_level 2)
  if(TAVIKO_HAVE_DYNAMIC_OBJECT_SIZE AND NOT WIN32)
    set(taviko_fortify_level 3)
  endif()
  add_compile_options(
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${taviko_fortify_level}>")
endif()

if(WIN32)
  add_link_options(-Wl,--dynamicbase,--high-entropy-va,--nxcompat)
  return()
endif()

check_cxx_compiler_flag(-fcf-protection TAVIKO_HAVE_CF_PROTECTION)
if(TAVIKO_HAVE_CF_PROTECTION)
  add_compile_options(-fcf-protection)
endif()

# Position-independent code for the programs and the libraries of the
# layers linked into them; shared libraries (the fault tests' shim) keep
# CMake's -fPIC.
add_compile_options("$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>>:-fPIE>")
# Not -pie for a static PIE (the target property TAVIKO_STATIC_PIE).
add_link_options(
  "$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:TAVIKO_STATIC_PIE>>>>:-pie>"
  -Wl,-z,relro,-z,now)

# A static PIE carries the C library and the C++ run-time, which must then
# be built position-independent too: the check links a program that uses
# both.
if(NOT taviko_instrumented)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles([[
    #include <cstdio>
    #include <stdexcept>
    #include <string>
    int main(int argc, char** argv) {
      try {
        if (argc > 1) throw std::runtime_error(std::string(argv[1]));
      } catch (const std::exception& e) {
        std::fputs(e.what(), stderr);
      }
      return 0;
    }]] TAVIKO_STATIC_PIE_WORKS)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()
