# Run by cpack once the files are staged and before the package is made
# (CPACK_PRE_BUILD_SCRIPTS): refuses to make a package that would come out
# short of what it promises, naming what to install.
#
#  - DEB: dpkg-shlibdeps (Debian: dpkg-dev) finds the shared libraries the
#    programs load, which become the package's Depends; without it CPack
#    would make a package that depends on nothing. CPack runs file (Debian:
#    file) to tell the programs among the staged files.
#  - ZIP (Windows): the manual pages, rendered as text at build time with
#    groff and col (Debian: groff-base, bsdextrautils).

set(taviko_missing)
if(CPACK_GENERATOR STREQUAL "DEB")
  # Looked for on the PATH alone, as a shell would find them.
  find_program(taviko_shlibdeps dpkg-shlibdeps HINTS ENV PATH NO_DEFAULT_PATH)
  if(NOT taviko_shlibdeps)
    list(APPEND taviko_missing "dpkg-shlibdeps (Debian: dpkg-dev), which gives the package its Depends")
  endif()
  find_program(taviko_file file HINTS ENV PATH NO_DEFAULT_PATH)
  if(NOT taviko_file)
    list(APPEND taviko_missing "file (Debian: file), with which cpack tells the programs apart")
  endif()
  set(taviko_install_hint "scripts/ensure-packages .ci/packages-install installs what is missing.")
elseif(CPACK_GENERATOR STREQUAL "ZIP" AND NOT CPACK_TAVIKO_MANUAL_PAGES)
  list(APPEND taviko_missing "groff and col (Debian: groff-base, bsdextrautils) when the build was configured, which render the manual pages")
  set(taviko_install_hint "scripts/ensure-packages .ci/packages-win32 installs them; then configure the build again.")
endif()
if(taviko_missing)
  list(JOIN taviko_missing "; " taviko_missing)
  # One plain line that says it all, then the error that stops cpack.
  message(NOTICE "No ${CPACK_GENERATOR} package is made without ${taviko_missing}. "
                 "${taviko_install_hint}")
  message(FATAL_ERROR "no ${CPACK_GENERATOR} package made")
endif()
