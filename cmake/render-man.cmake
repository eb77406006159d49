# Renders a manual page as plain text with CR LF line ends, for the Windows
# package: cmake -DGROFF=... -DCOL=... -DPAGE=in.1 -DOUTPUT=out.txt -P render-man.cmake
execute_process(
  COMMAND ${GROFF} -man -Tascii -P-c -rLL=78n ${PAGE}
  COMMAND ${COL} -b -x
  OUTPUT_VARIABLE text
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "rendering ${PAGE} failed: ${status}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
file(WRITE ${OUTPUT} "${text}")
