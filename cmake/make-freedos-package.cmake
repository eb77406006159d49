# Makes the FreeDOS package TAVIKO.ZIP (cmake/freedos-package.cmake calls it):
#   cmake -DSOURCE_DIR=... -DEXE=TAVIKO.EXE -DSTAGE=dir -DOUTPUT=TAVIKO.ZIP
#         -DVERSION=... -DMAINTAINER=... -DSITE=... -DGROFF=... -DCOL=...
#         -DICONV=... -DZIP=... -P make-freedos-package.cmake
# The package holds, as FDINST and FDNPKG install them under %DOSDIR%:
#   APPINFO/TAVIKO.LSM   the package's record
#   BIN/TAVIKO.EXE       the program
#   DOC/TAVIKO/          TAVIKO.TXT (the manual), TAVIKO.CFG (the annotated
#                        example configuration), LOGON.BAT (a BBS logon
#                        batch), LICENSE.TXT
# No SOURCE/TAVIKO: sources are optional in FreeDOS's packages, and these
# build only on Linux (docs/dos.md says more).
# Every text is DOS text: code page 437, CR LF line ends. The entries carry
# the date of the release (the changelog's) and no host attributes, so the
# same sources make the same package.
foreach(variable SOURCE_DIR EXE STAGE OUTPUT VERSION MAINTAINER SITE GROFF COL ICONV ZIP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make-freedos-package.cmake: ${variable} not given")
  endif()
endforeach()

# The release date: the first entry of the changelog, "... Sat, 26 Dec 2026 ...".
file(STRINGS ${SOURCE_DIR}/cmake/changelog signatures REGEX "^ -- ")
list(GET signatures 0 signature)
if(NOT signature MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "no date in the changelog's first entry: ${signature}")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
set(day ${CMAKE_MATCH_1})
foreach(part month day)
  if(${part} LESS 10)
    set(${part} 0${${part}})
  endif()
endforeach()
set(entered_date ${CMAKE_MATCH_3}-${month}-${day})

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/APPINFO ${STAGE}/BIN ${STAGE}/DOC/TAVIKO)
set(doc ${STAGE}/DOC/TAVIKO)

# write_dos_text FILE TEXT: TEXT with CR LF line ends.
function(write_dos_text file text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()

# The record FDNPKG, FDIMPLES and FDINST show, with the fields of FreeDOS's
# own records.
write_dos_text(${STAGE}/APPINFO/TAVIKO.LSM "\
Begin3
Title:          TAVIKO
Version:        ${VERSION}
Entered-date:   ${entered_date}
Description:    Rotates BBS screens, banners and messages: each run copies a random numbered variant over each live file, unattended.
Keywords:       rotate, random, BBS, logon, welcome screen, ANSI, banner, MOTD
Author:         Taviko developers
Maintained-by:  ${MAINTAINER}
Primary-site:   ${SITE}
Platforms:      DOS, FreeDOS
Copying-policy: MIT
End
")

file(COPY_FILE ${EXE} ${STAGE}/BIN/TAVIKO.EXE)

execute_process(
  COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DCOL=${COL} -DICONV=${ICONV} -DCHARSET=CP437
          -DPAGE=${SOURCE_DIR}/man/taviko.1 -DOUTPUT=${doc}/TAVIKO.TXT
          -P ${SOURCE_DIR}/cmake/render-man.cmake
  COMMAND_ERROR_IS_FATAL ANY)
# The texts of the repository are UTF-8 (ASCII so far): each is written in
# code page 437, and one with a character that code page lacks stops the
# build.
foreach(pair TAVIKO.CFG:examples/TAVIKO.CFG LOGON.BAT:examples/LOGON.BAT LICENSE.TXT:LICENSE)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 source)
  execute_process(COMMAND ${ICONV} -f UTF-8 -t CP437 ${SOURCE_DIR}/${source}
                  OUTPUT_VARIABLE text
                  COMMAND_ERROR_IS_FATAL ANY)
  write_dos_text(${doc}/${name} "${text}")
endforeach()

# The entries in a fixed order, each with the release date (as DOS time, in
# UTC) and only the attributes DOS knows (-k), no directory entries.
set(entries APPINFO/TAVIKO.LSM BIN/TAVIKO.EXE DOC/TAVIKO/LICENSE.TXT DOC/TAVIKO/LOGON.BAT
            DOC/TAVIKO/TAVIKO.CFG DOC/TAVIKO/TAVIKO.TXT)
foreach(entry ${entries})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC touch -d "${entered_date} 00:00:00"
                          ${STAGE}/${entry}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -9 -q -k -X ${OUTPUT} ${entries}
                WORKING_DIRECTORY ${STAGE}
                COMMAND_ERROR_IS_FATAL ANY)
