cmake_minimum_required(VERSION 3.25)
# The tool as a package lays it out, run in a folder holding only the planner's own documents:
# without a symbol file beside a case or a diagram it draws with the installed library, and says
# so; a file beside the document or named with --figures is still the one read, and fails as
# such.
#   TOOL        the tool built, copied to WORK/prefix/bin beside WORK/prefix/share/pelmora
#   EXAMPLES    the example files
#   CONFIGURED  the data folder the build installs into, which the tool looks in last
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
set(library ${prefix}/share/pelmora/Figure.TXT)
file(MAKE_DIRECTORY ${prefix}/bin ${prefix}/share/pelmora ${WORK}/case ${WORK}/diagram)
file(COPY ${TOOL} DESTINATION ${prefix}/bin)
get_filename_component(tool ${TOOL} NAME)
set(tool ${prefix}/bin/${tool})
file(COPY ${EXAMPLES}/Figure.TXT DESTINATION ${prefix}/share/pelmora)
file(COPY ${EXAMPLES}/case118.m DESTINATION ${WORK}/case)
file(COPY ${EXAMPLES}/substation.dia ${EXAMPLES}/Pelmora.Fig DESTINATION ${WORK}/diagram)

# Runs the tool in folder with the arguments; checks the status and that stderr matches (and,
# with the fifth argument, does not match that).
function(run folder status stderr)
    execute_process(COMMAND ${tool} ${ARGS} WORKING_DIRECTORY ${WORK}/${folder}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc STREQUAL "${status}" OR NOT err MATCHES "${stderr}")
        message(FATAL_ERROR "${ARGS} in ${folder}: status ${rc}, expected ${status}; stderr "
            "should match '${stderr}':\n${err}")
    endif()
    if(ARGC GREATER 3 AND err MATCHES "${ARGV3}")
        message(FATAL_ERROR "${ARGS} in ${folder}: stderr should not match '${ARGV3}':\n${err}")
    endif()
endfunction()
function(expect_picture file)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "no picture ${file}")
    endif()
    file(READ ${file} head LIMIT 4 HEX)
    if(NOT head STREQUAL "89504e47")
        message(FATAL_ERROR "${file} is not a PNG")
    endif()
endfunction()
function(expect_no_picture file)
    if(EXISTS ${file})
        message(FATAL_ERROR "the tool wrote ${file}, which it must not")
    endif()
endfunction()
set(note "no Figure.TXT beside the (case|diagram) \\(give one with --figures\\); drawing with the installed symbol library ${library}\n")

# A case alone: the installed library draws it, and the line says which file was taken.
set(ARGS network case118.m -o installed.png)
run(case 0 "(^|\n)pelmora: case118.m: ${note}")
expect_picture(${WORK}/case/installed.png)

# A named file that is missing is an error of its own, never passed over.
set(ARGS network case118.m --figures nosuch.TXT -o named.png)
run(case 1 "(^|\n)pelmora: nosuch.TXT: cannot load it as a symbol file" "installed symbol library")
expect_no_picture(${WORK}/case/named.png)

# The file beside the case wins: a damaged one fails as itself, a sound one draws the same
# picture as the installed copy of it, without the line.
file(WRITE ${WORK}/case/Figure.TXT "BEGIN A 1 0 0 0 0 0 1 1\n") # no focus count
set(ARGS network case118.m -o damaged.png)
run(case 1 "(^|\n)pelmora: Figure.TXT: cannot load it as a symbol file" "installed symbol library")
expect_no_picture(${WORK}/case/damaged.png)
file(COPY ${EXAMPLES}/Figure.TXT DESTINATION ${WORK}/case)
set(ARGS network case118.m -o beside.png)
run(case 0 "" "installed symbol library")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/case/installed.png
    ${WORK}/case/beside.png RESULT_VARIABLE differ)
if(differ)
    message(FATAL_ERROR "the installed library draws another picture than the same file beside")
endif()

# A diagram with its colours but no symbols beside it; one naming a symbol file of its own
# that is missing fails on that file.
set(ARGS diagram substation.dia -o installed.png)
run(diagram 0 "(^|\n)pelmora: substation.dia: ${note}")
expect_picture(${WORK}/diagram/installed.png)
file(WRITE ${WORK}/diagram/own.dia "size 10 10\nfigures own.TXT\n")
set(ARGS diagram own.dia -o own.png)
run(diagram 1 "(^|\n)pelmora: own.TXT: cannot load it as a symbol file" "installed symbol library")
expect_no_picture(${WORK}/diagram/own.png)

# With no library installed, the missing file is reported as before.
if(EXISTS ${CONFIGURED}/Figure.TXT)
    message(STATUS "skipped the case of no installed library: ${CONFIGURED} holds one")
    return()
endif()
file(REMOVE ${library})
file(REMOVE ${WORK}/case/Figure.TXT)
set(ARGS network case118.m -o none.png)
run(case 1 "(^|\n)pelmora: Figure.TXT: cannot load it as a symbol file \\(give one with --figures\\)"
    "installed symbol library")
expect_no_picture(${WORK}/case/none.png)
