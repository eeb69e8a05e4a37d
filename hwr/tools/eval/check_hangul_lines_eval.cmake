# The frozen held-out Hangul lines must match their manifest; the sentence
# recogniser is then measured on them against the baseline of
# REPORT-HANGUL-LINES.txt.
#   -DEVAL=<khwr_hangul_lines_eval> -DEMU=<emulator> -DDIR=<this folder>
cmake_minimum_required(VERSION 3.25)
file(SHA256 ${DIR}/heldout_hangul_lines.ink sum)
file(STRINGS ${DIR}/MANIFEST manifest REGEX " heldout_hangul_lines.ink$")
string(REGEX MATCH "^[0-9a-f]+" want "${manifest}")
if(NOT sum STREQUAL want)
  message(FATAL_ERROR "heldout_hangul_lines.ink differs from its manifest")
endif()
execute_process(COMMAND ${EMU} ${EVAL} ${DIR}/heldout_hangul_lines.ink ${DIR}/REPORT-HANGUL-LINES.txt
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Hangul line accuracy fell below the baseline in REPORT-HANGUL-LINES.txt")
endif()
