# The FreeDOS package of the DOS build: TAVIKO.ZIP beside TAVIKO.EXE, made
# by every build (target freedos-package; `cmake --build build-dos --target
# package` makes it too). FDINST and FDNPKG install it (FDINST INSTALL
# TAVIKO.ZIP); on MS-DOS its BIN\TAVIKO.EXE is unzipped onto the PATH.
# Included at the end of cmake/dos-build.cmake. Needs zip, groff, col and
# iconv (Debian: zip, groff-base, bsdextrautils, libc-bin); without them the
# package is left out and the test of its contents fails naming them.

# example.org stands for the address of whoever builds the package, as in
# the Debian package; "-" is what FreeDOS's own records say of a site
# they do not know.
set(TAVIKO_PACKAGE_MAINTAINER "Taviko developers <taviko@example.org>"
    CACHE STRING "The maintainer named in the packages")
set(TAVIKO_PACKAGE_SITE "-" CACHE STRING "The primary site named in the FreeDOS package's record")

find_program(TAVIKO_ZIP zip)
find_program(TAVIKO_GROFF groff)
find_program(TAVIKO_COL col)
find_program(TAVIKO_ICONV iconv)
set(taviko_package_zip ${CMAKE_BINARY_DIR}/TAVIKO.ZIP)
if(TAVIKO_ZIP AND TAVIKO_GROFF AND TAVIKO_COL AND TAVIKO_ICONV)
  add_custom_command(OUTPUT ${taviko_package_zip}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DEXE=${CMAKE_BINARY_DIR}/TAVIKO.EXE
            -DSTAGE=${CMAKE_BINARY_DIR}/freedos-package -DOUTPUT=${taviko_package_zip}
            -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${TAVIKO_PACKAGE_MAINTAINER}
            -DSITE=${TAVIKO_PACKAGE_SITE} -DGROFF=${TAVIKO_GROFF} -DCOL=${TAVIKO_COL}
            -DICONV=${TAVIKO_ICONV} -DZIP=${TAVIKO_ZIP}
            -P ${CMAKE_SOURCE_DIR}/cmake/make-freedos-package.cmake
    DEPENDS taviko ${CMAKE_BINARY_DIR}/TAVIKO.EXE
            ${CMAKE_SOURCE_DIR}/cmake/make-freedos-package.cmake ${CMAKE_SOURCE_DIR}/cmake/render-man.cmake
            ${CMAKE_SOURCE_DIR}/cmake/changelog ${CMAKE_SOURCE_DIR}/man/taviko.1
            ${CMAKE_SOURCE_DIR}/examples/TAVIKO.CFG ${CMAKE_SOURCE_DIR}/examples/LOGON.BAT
            ${CMAKE_SOURCE_DIR}/LICENSE
    COMMENT "Making the FreeDOS package TAVIKO.ZIP"
    VERBATIM)
  add_custom_target(freedos-package ALL DEPENDS ${taviko_package_zip})
  # CPack is not used here, so the usual name is free.
  add_custom_target(package DEPENDS freedos-package)
else()
  message(WARNING "zip, groff, col or iconv not found (Debian: zip, groff-base, bsdextrautils): "
                  "the FreeDOS package TAVIKO.ZIP is not made")
endif()

if(TAVIKO_TESTS)
  set_property(TEST e2e-dos.package_test APPEND PROPERTY ENVIRONMENT "TAVIKO_ZIP=${taviko_package_zip}")
endif()
