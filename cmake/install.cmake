# Installation and packages.
#
#   cmake --install build --prefix DIR [--strip]
#   cpack --config build/CPackConfig.cmake -G DEB     (Debian package)
#   cpack --config build-win32/CPackConfig.cmake      (Windows: a .zip)
#
# POSIX: the programs in bin/, their manual pages (compressed) in
# share/man/man1/, the README, the user guide and the design (docs/), the
# demo, an example configuration and the scheduling examples in
# share/doc/taviko/. Windows: one folder with the .exe files, the README,
# the guide and the design, the manual pages as plain text and the
# examples that apply there.
# Included at the end of the top-level CMakeLists.txt, once every program's
# target exists.

include(GNUInstallDirs)

set(taviko_programs taviko)
foreach(program taviko-command taviko-check)
  if(TARGET ${program})
    list(APPEND taviko_programs ${program})
  endif()
endforeach()

find_program(TAVIKO_GROFF groff)
find_program(TAVIKO_COL col)
find_program(TAVIKO_GZIP gzip)

if(WIN32)
  set(taviko_bin_dir .)
  set(taviko_doc_dir .)
else()
  set(taviko_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(taviko_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/taviko)
endif()

install(TARGETS ${taviko_programs} RUNTIME DESTINATION ${taviko_bin_dir})
# The compilers' version notes (.comment) are no part of an installed
# program.
if(NOT WIN32 AND CMAKE_OBJCOPY)
  foreach(program ${taviko_programs})
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${taviko_bin_dir}/${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

# Manual pages: compressed as Debian keeps them, or rendered as text with
# CR LF line ends for Windows.
set(taviko_man_outputs)
foreach(program ${taviko_programs})
  set(page ${CMAKE_SOURCE_DIR}/man/${program}.1)
  if(WIN32)
    if(NOT TAVIKO_GROFF OR NOT TAVIKO_COL)
      message(NOTICE "groff or col was not found (Debian: groff-base, bsdextrautils): "
                     "the manual pages are not rendered, and cpack makes no package")
      break()
    endif()
    set(output ${CMAKE_BINARY_DIR}/man/${program}.txt)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${TAVIKO_GROFF} -DCOL=${TAVIKO_COL}
              -DPAGE=${page} -DOUTPUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/render-man.cmake
      DEPENDS ${page} ${CMAKE_SOURCE_DIR}/cmake/render-man.cmake
      COMMENT "Rendering ${program}(1) as text" VERBATIM)
    install(FILES ${output} DESTINATION ${taviko_doc_dir})
  else()
    if(NOT TAVIKO_GZIP)
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
      continue()
    endif()
    set(output ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${TAVIKO_GZIP} -9 -n -c ${page} > ${output}
      DEPENDS ${page} COMMENT "Compressing ${program}(1)")
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  list(APPEND taviko_man_outputs ${output})
endforeach()
if(taviko_man_outputs)
  add_custom_target(taviko_manual_pages ALL DEPENDS ${taviko_man_outputs})
endif()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${taviko_doc_dir})
# The user guide and the design, where the README's links find them.
install(FILES ${CMAKE_SOURCE_DIR}/docs/guide.md ${CMAKE_SOURCE_DIR}/docs/design.md
        DESTINATION ${taviko_doc_dir}/docs)
if(WIN32)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${taviko_doc_dir})
  install(FILES ${CMAKE_SOURCE_DIR}/examples/TAVIKO.CFG ${CMAKE_SOURCE_DIR}/examples/login.cmd
          DESTINATION examples)
  # The demo's files and the script that rotates a scratch copy of them.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/files DESTINATION demo)
  install(FILES ${CMAKE_SOURCE_DIR}/demo/run-demo.cmd DESTINATION ${taviko_doc_dir})
else()
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/copyright DESTINATION ${taviko_doc_dir})
  # The one lintian override: the deliberately static (PIE) taviko-command.
  if(TARGET taviko-command AND TAVIKO_STATIC_PIE_WORKS)
    install(FILES ${CMAKE_SOURCE_DIR}/cmake/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME taviko)
  endif()
  # The package's changelog, compressed as Debian keeps it.
  if(TAVIKO_GZIP)
    set(taviko_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
    add_custom_command(OUTPUT ${taviko_changelog}
      COMMAND ${TAVIKO_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/cmake/changelog > ${taviko_changelog}
      DEPENDS ${CMAKE_SOURCE_DIR}/cmake/changelog COMMENT "Compressing the changelog")
    add_custom_target(taviko_changelog ALL DEPENDS ${taviko_changelog})
    install(FILES ${taviko_changelog} DESTINATION ${taviko_doc_dir})
  endif()
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo ${CMAKE_SOURCE_DIR}/examples
          DESTINATION ${taviko_doc_dir} USE_SOURCE_PERMISSIONS PATTERN run-demo.cmd EXCLUDE)
endif()

# Packages.
# example.org stands for the address of whoever builds the package: set
# it with -DTAVIKO_PACKAGE_MAINTAINER="Name <address>".
set(TAVIKO_PACKAGE_MAINTAINER "Taviko developers <taviko@example.org>"
    CACHE STRING "The maintainer named in the Debian package")
set(CPACK_PACKAGE_NAME taviko)
set(CPACK_PACKAGE_VENDOR "Taviko developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode rotator of login screens, banners and messages")
# Debian style: lines under 80 columns, paragraphs apart by an empty line.
if(TARGET taviko-check)
  set(taviko_package_contents "taviko, the command interpreter taviko-command that
carries out its copies, the configuration checker taviko-check, their
manual pages, a demo and examples for cron, systemd and login scripts.")
else()
  set(taviko_package_contents "taviko, the command interpreter taviko-command that
carries out its copies, their manual pages, a demo and examples for cron,
systemd and login scripts.")
endif()
set(CPACK_PACKAGE_DESCRIPTION "\
Taviko replaces live files by one of their numbered variants at random.
For up to five file extensions a run deletes the live file (WELCOME.ANS),
picks a variant (WELCOME1.ANS, WELCOME2.ANS, ...) and copies it over the
live name, showing the picks in a status table on an 80x25 text screen or
as text on standard output. It reads one small configuration file, never
waits for a key and runs unattended from a login script, cron or a
systemd timer.

The package holds ${taviko_package_contents}")
set(CPACK_STRIP_FILES ON)
# cmake/package-check.cmake refuses a package without its Depends or its
# manual pages.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package-check.cmake)
if(taviko_man_outputs)
  set(CPACK_TAVIKO_MANUAL_PAGES ON)
else()
  set(CPACK_TAVIKO_MANUAL_PAGES OFF)
endif()
set(CPACK_PACKAGE_CHECKSUM SHA256)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME taviko-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TAVIKO_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)
