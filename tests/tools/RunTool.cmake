cmake_minimum_required(VERSION 3.25)
# Runs the pelmora tool and checks its exit status and output.
#   TOOL           the tool
#   ARGS           its arguments, separated by "|"; "@FILE@" stands for FILE
#   CONTENT        when given, written to FILE first (a malformed file made on the spot)
#   FILE           the file that CONTENT goes to
#   STATUS         the exit status expected
#   STDOUT, STDERR regular expressions the outputs must match, when given
if(DEFINED CONTENT)
    file(WRITE "${FILE}" "${CONTENT}")
endif()
string(REPLACE "@FILE@" "${FILE}" args "${ARGS}")
string(REPLACE "|" ";" args "${args}")
execute_process(COMMAND ${TOOL} ${args}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "${STATUS}")
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
    message(FATAL_ERROR "stdout does not match '${STDOUT}':\n${out}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
    message(FATAL_ERROR "stderr does not match '${STDERR}':\n${err}")
endif()
