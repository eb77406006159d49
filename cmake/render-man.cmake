# Renders a manual page as plain text with CR LF line ends:
#   cmake -DGROFF=... -DCOL=... -DPAGE=in.1 -DOUTPUT=out.txt -P render-man.cmake
# as ASCII (the Windows package), or, with -DICONV=... -DCHARSET=CP437, in
# UTF-8 converted to that code page (the FreeDOS package): a character the
# code page lacks stops the rendering, naming the page.
if(DEFINED CHARSET)
  # preconv (-k) reads a page written in UTF-8; col keeps its multibyte
  # characters only in a UTF-8 locale.
  execute_process(
    COMMAND ${GROFF} -k -man -Tutf8 -P-c -rLL=78n ${PAGE}
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${COL} -b -x
    COMMAND ${ICONV} -f UTF-8 -t ${CHARSET}
    OUTPUT_VARIABLE text
    RESULTS_VARIABLE statuses)
else()
  execute_process(
    COMMAND ${GROFF} -man -Tascii -P-c -rLL=78n ${PAGE}
    COMMAND ${COL} -b -x
    OUTPUT_VARIABLE text
    RESULTS_VARIABLE statuses)
endif()
foreach(status IN LISTS statuses)
  if(NOT status EQUAL 0)
    if(DEFINED CHARSET)
      set(hint ": a character with no form in ${CHARSET}?")
    endif()
    message(FATAL_ERROR "rendering ${PAGE} failed (exit statuses ${statuses})${hint}")
  endif()
endforeach()
string(REPLACE "\n" "\r\n" text "${text}")
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
file(WRITE ${OUTPUT} "${text}")
