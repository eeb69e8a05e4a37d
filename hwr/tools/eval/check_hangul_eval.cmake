# A frozen Hangul held-out ink must match its manifest; the recogniser is
# then measured on it against the baseline of its report.
#   -DEVAL=<khwr_hangul_eval or khwr_hangul_lines_eval> -DEMU=<emulator>
#   -DDIR=<this folder> -DINK=<ink file> -DREPORT=<report file>
cmake_minimum_required(VERSION 3.25)
file(SHA256 ${DIR}/${INK} sum)
file(STRINGS ${DIR}/MANIFEST manifest REGEX " ${INK}$")
string(REGEX MATCH "^[0-9a-f]+" want "${manifest}")
if(NOT sum STREQUAL want)
  message(FATAL_ERROR "${INK} differs from its manifest")
endif()
execute_process(COMMAND ${EMU} ${EVAL} ${DIR}/${INK} ${DIR}/${REPORT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Hangul accuracy on ${INK} fell below the baseline in ${REPORT}")
endif()
