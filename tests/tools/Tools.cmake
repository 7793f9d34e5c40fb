# Tests of the pelmora tool's figures command.
set(PELMORA_FIGURES_WORK ${CMAKE_CURRENT_BINARY_DIR}/tool-figures)
file(MAKE_DIRECTORY ${PELMORA_FIGURES_WORK})

function(pelmora_tool_test name)
    cmake_parse_arguments(T "" "ARGS;CONTENT;STATUS;STDOUT;STDERR" "" ${ARGN})
    set(defs -DTOOL=$<TARGET_FILE:pelmora> -DARGS=${T_ARGS} -DSTATUS=${T_STATUS}
        -DFILE=${PELMORA_FIGURES_WORK}/${name}.TXT)
    foreach(opt CONTENT STDOUT STDERR)
        if(DEFINED T_${opt})
            list(APPEND defs "-D${opt}=${T_${opt}}")
        endif()
    endforeach()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${defs} -P ${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)
endfunction()

set(example ${PROJECT_SOURCE_DIR}/examples/Figure.TXT)
# The example lists 40 figures by code, with their names in UTF-8.
pelmora_tool_test(tool_figures ARGS "figures|${example}" STATUS 0
    STDOUT "\n1 +断路器 +-20,-20,20,20 +0 +0 +3  0,-20 0,20\n.*\n503 +母线 450-1200kV +-20,-4,20,4 +450 +1200 +2  -20,0 0,0 20,0\n40 figure\\(s\\)\n$")
pelmora_tool_test(tool_figures_json ARGS "figures|${example}|--json" STATUS 0
    STDOUT "\\{\"code\": 40, \"name\": \"双绕组变压器\", \"rect\": \\[-20, -20, 20, 20\\], \"lower\": 0, \"upper\": 0, \"focus\": \\[\\[0, -20\\], \\[0, 20\\]\\], \"records\": 4, \"words\": 27\\}.*\"count\": 40\n\\}\n$")
pelmora_tool_test(tool_figures_missing_file ARGS "figures|@FILE@" STATUS 1
    STDERR "cannot load '[^']*tool_figures_missing_file.TXT' as a symbol file")
# A BEGIN line without its focus count: the loader's box goes to stderr, and the tool fails.
pelmora_tool_test(tool_figures_malformed ARGS "figures|@FILE@" STATUS 1
    CONTENT "BEGIN A 1 0 0 0 0 0 1 1\n"
    STDERR "在第1行发现未知格式数据!.*cannot load")
pelmora_tool_test(tool_figures_usage ARGS "figures" STATUS 2 STDERR "usage: pelmora figures FILE")
