# colors --json, then colors --from-json on what it printed: the file comes back byte for byte,
# to a file and to standard output.
execute_process(COMMAND ${TOOL} colors ${FIG} --json OUTPUT_FILE ${WORK}/table.json RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "colors --json failed (${rc})")
endif()
file(REMOVE ${WORK}/table.Fig)
execute_process(COMMAND ${TOOL} colors --from-json ${WORK}/table.json -o ${WORK}/table.Fig
    RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "colors --from-json failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FIG} ${WORK}/table.Fig RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the file written from the JSON differs from ${FIG}")
endif()
# The same file on standard output with -o -.
execute_process(COMMAND ${TOOL} colors --from-json ${WORK}/table.json -o -
    OUTPUT_FILE ${WORK}/stdout.Fig RESULT_VARIABLE rc)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FIG} ${WORK}/stdout.Fig RESULT_VARIABLE same)
if(NOT rc EQUAL 0 OR NOT same EQUAL 0)
    message(FATAL_ERROR "colors --from-json -o - did not write the same bytes (${rc})")
endif()
# The same JSON after a byte order mark, as some editors save it: the mark is no value.
file(READ ${WORK}/table.json json)
file(WRITE ${WORK}/bom.json "﻿${json}")
execute_process(COMMAND ${TOOL} colors --from-json ${WORK}/bom.json -o ${WORK}/bom.Fig
    RESULT_VARIABLE rc ERROR_VARIABLE err)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FIG} ${WORK}/bom.Fig RESULT_VARIABLE same)
if(NOT rc EQUAL 0 OR NOT same EQUAL 0)
    message(FATAL_ERROR "colors --from-json after a byte order mark failed (${rc}): ${err}")
endif()
