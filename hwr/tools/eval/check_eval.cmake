# The held-out ink is frozen: its checksum must match the manifest before
# the engine is measured on it against the baseline of its report.
#   -DEVAL=<tool> -DEMU=<emulator> -DDIR=<this folder> -DINK=<ink file name>
#   -DREPORT=<report file name> (in DIR) [-DMODE=<the tool's mode option>]
cmake_minimum_required(VERSION 3.25)
file(SHA256 ${DIR}/${INK} sum)
file(STRINGS ${DIR}/MANIFEST manifest REGEX " ${INK}$")
string(REGEX MATCH "^[0-9a-f]+" want "${manifest}")
if(NOT sum STREQUAL want)
  message(FATAL_ERROR "${INK} differs from its manifest")
endif()
# A cross build runs the tool under its emulator (EMU, a list).
execute_process(COMMAND ${EMU} ${EVAL} ${MODE} ${DIR}/${INK} ${DIR}/${REPORT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "accuracy on ${INK} fell below the baseline in ${REPORT}")
endif()
