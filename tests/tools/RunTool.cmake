cmake_minimum_required(VERSION 3.25)
# Runs the pelmora tool and checks its exit status and output.
#   TOOL           the tool
#   ARGS           its arguments, separated by "|"; "@FILE@" stands for FILE
#   CONTENT        when given, written to FILE first (a malformed file made on the spot)
#   FILE           the file that CONTENT goes to
#   STATUS         the exit status expected
#   STDOUT, STDERR regular expressions the outputs must match, when given
#   ABSENT         a file the tool must not write: removed first, checked afterwards
#   CHECK          a command, separated by "|", run afterwards; it must succeed
#   OUTPUT         a file the tool writes: it must exist, and is removed first
#   OUTPUT_MATCHES a regular expression that the start of OUTPUT must match
#   STDOUT_FILE    a file that standard output goes to instead (/dev/full, say)
#   FIFO           when set, FILE is made a FIFO first, which nothing ever writes to
if(DEFINED CONTENT)
    file(WRITE "${FILE}" "${CONTENT}")
endif()
if(DEFINED FIFO)
    file(REMOVE "${FILE}")
    execute_process(COMMAND mkfifo "${FILE}" RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
        message(FATAL_ERROR "cannot make the FIFO ${FILE}")
    endif()
endif()
if(DEFINED OUTPUT)
    file(REMOVE "${OUTPUT}")
endif()
if(DEFINED ABSENT)
    file(REMOVE "${ABSENT}")
endif()
string(REPLACE "@FILE@" "${FILE}" args "${ARGS}")
string(REPLACE "|" ";" args "${args}")
if(DEFINED STDOUT_FILE)
    execute_process(COMMAND ${TOOL} ${args}
        RESULT_VARIABLE status OUTPUT_FILE "${STDOUT_FILE}" ERROR_VARIABLE err)
else()
    execute_process(COMMAND ${TOOL} ${args}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
if(NOT status STREQUAL "${STATUS}")
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
    message(FATAL_ERROR "stdout does not match '${STDOUT}':\n${out}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
    message(FATAL_ERROR "stderr does not match '${STDERR}':\n${err}")
endif()
if(DEFINED OUTPUT)
    if(NOT EXISTS "${OUTPUT}")
        message(FATAL_ERROR "the tool did not write ${OUTPUT}\nstderr:\n${err}")
    endif()
    if(DEFINED OUTPUT_MATCHES)
        file(READ "${OUTPUT}" head LIMIT 64)
        if(NOT head MATCHES "${OUTPUT_MATCHES}")
            message(FATAL_ERROR "${OUTPUT} starts '${head}', not '${OUTPUT_MATCHES}'")
        endif()
    endif()
endif()
if(DEFINED ABSENT AND EXISTS "${ABSENT}")
    message(FATAL_ERROR "the tool wrote ${ABSENT}, which it must not")
endif()
if(DEFINED CHECK)
    string(REPLACE "|" ";" check "${CHECK}")
    execute_process(COMMAND ${check} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "check failed (${status}): ${CHECK}\n${out}${err}")
    endif()
endif()
