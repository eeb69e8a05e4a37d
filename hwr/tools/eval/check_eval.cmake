# The held-out ink is frozen: its checksum must match the manifest before
# the engine is measured on it against the baseline.
cmake_minimum_required(VERSION 3.25)
file(SHA256 ${DIR}/heldout.ink sum)
file(STRINGS ${DIR}/MANIFEST manifest REGEX "heldout.ink$")
string(REGEX MATCH "^[0-9a-f]+" want "${manifest}")
if(NOT sum STREQUAL want)
  message(FATAL_ERROR "heldout.ink differs from its manifest")
endif()
# A cross build runs the tool under its emulator (EMU, a list).
execute_process(COMMAND ${EMU} ${EVAL} ${DIR}/heldout.ink ${DIR}/REPORT.txt RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "accuracy fell below the baseline in REPORT.txt")
endif()
