# The frozen Hangul held-out ink must match its manifest; the recogniser is
# then measured on it against the baseline of REPORT-HANGUL.txt.
#   -DEVAL=<khwr_hangul_eval> -DEMU=<emulator> -DDIR=<this folder>
cmake_minimum_required(VERSION 3.25)
file(SHA256 ${DIR}/heldout_hangul.ink sum)
file(STRINGS ${DIR}/MANIFEST manifest REGEX " heldout_hangul.ink$")
string(REGEX MATCH "^[0-9a-f]+" want "${manifest}")
if(NOT sum STREQUAL want)
  message(FATAL_ERROR "heldout_hangul.ink differs from its manifest")
endif()
execute_process(COMMAND ${EMU} ${EVAL} ${DIR}/heldout_hangul.ink ${DIR}/REPORT-HANGUL.txt RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Hangul accuracy fell below the baseline in REPORT-HANGUL.txt")
endif()
