# Tests of the case reader and, with the Qt backend, of the network's layout and painting and
# of the network command.
if(NOT TARGET PelmoraCase)
    return()
endif()

set(network_sources ${CMAKE_CURRENT_LIST_DIR}/CaseFileTest.cpp ${CMAKE_CURRENT_LIST_DIR}/../Support.cpp)
if(TARGET PelmoraNetwork)
    list(APPEND network_sources ${CMAKE_CURRENT_LIST_DIR}/NetworkTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../qt/QtTestMain.cpp)
else()
    list(APPEND network_sources ${CMAKE_CURRENT_LIST_DIR}/../TestMain.cpp)
endif()
add_executable(pelmora_network_tests ${network_sources})
target_link_libraries(pelmora_network_tests PRIVATE PelmoraCase GTest::gtest)
if(TARGET PelmoraNetwork)
    target_link_libraries(pelmora_network_tests PRIVATE PelmoraNetwork)
endif()
if(PELMORA_SANITIZE)
    target_compile_options(pelmora_network_tests PRIVATE -fno-sanitize=vptr)
endif()
target_include_directories(pelmora_network_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(pelmora_network_tests PRIVATE PELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELMORA_CASES_DIR="${PELMORA_CASES_DIR}")
gtest_discover_tests(pelmora_network_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 TEST_LIST pelmora_network_tests_TESTS)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/NetworkTestEnvironment.cmake
    "if(pelmora_network_tests_TESTS)\n"
    "  set_tests_properties(\${pelmora_network_tests_TESTS} PROPERTIES ENVIRONMENT\n"
    "    \"QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/qt/lsan.supp\")\n"
    "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_CURRENT_BINARY_DIR}/NetworkTestEnvironment.cmake)

if(NOT TARGET PelmoraNetwork)
    return()
endif()
# The command: a damaged case gives its line and writes nothing; a saved layout read back
# draws the same picture.
set(network_out ${CMAKE_CURRENT_BINARY_DIR}/tool-network)
file(MAKE_DIRECTORY ${network_out})
set(network_common --figures ${PROJECT_SOURCE_DIR}/examples/Figure.TXT
    --voltage-colors ${PROJECT_SOURCE_DIR}/examples/Transmission.Fig)
add_test(NAME tool_network_damaged COMMAND sh -c
    "printf 'function mpc = t\\nmpc.bus = [\\n1 3 0 0 0 0 1 1 0 138;\\n];\\nmpc.branch = [\\n1 9 0 0 0 0 0 0 0 0 1;\\n];\\n' > \"$1/bad.m\"; rm -f \"$1/bad.png\"; \"$0\" network \"$1/bad.m\" -o \"$1/bad.png\" 2> \"$1/bad.err\"; s=$?; grep -q 'bad.m:6: mpc.branch: a branch at bus 9' \"$1/bad.err\" && [ $s = 1 ] && [ ! -e \"$1/bad.png\" ]"
    $<TARGET_FILE:pelmora> ${network_out})
add_test(NAME tool_network_layout_round_trip COMMAND sh -c
    "set -e; t=\"$0 network $2/examples/case118.m --figures $2/examples/Figure.TXT --voltage-colors $2/examples/Transmission.Fig\"; $t --save-layout $1/l.csv -o $1/a.png; $t --layout $1/l.csv -o $1/b.png; cmp $1/a.png $1/b.png; head -1 $1/l.csv | grep -qx 'bus,x,y'; [ $(wc -l < $1/l.csv) = 119 ]"
    $<TARGET_FILE:pelmora> ${network_out} ${PROJECT_SOURCE_DIR})
add_test(NAME tool_network_questions COMMAND sh -c
    "set -e; $0 network $3/case300.m --figures $2/examples/Figure.TXT --voltage-colors $2/examples/Transmission.Fig -o $1/c300.svg 2> $1/c300.err || exit 1; [ $(grep -c '不存在，您想输入它吗' $1/c300.err) = 5 ]; [ $(grep -c 'no range covers' $1/c300.err) = 3 ]; head -c 5 $1/c300.svg | grep -q '<?xml'"
    $<TARGET_FILE:pelmora> ${network_out} ${PROJECT_SOURCE_DIR}
    ${PELMORA_CASES_DIR})
# Without a colour file the table is empty, and the tool says so; every level is asked about.
add_test(NAME tool_network_no_colour_file COMMAND sh -c
    "set -e; mkdir -p $1/bare; cp $2/examples/case118.m $2/examples/Figure.TXT $1/bare/; rm -f $1/bare/Pelmora.Fig $1/bare/c.png; $0 network $1/bare/case118.m -o $1/bare/c.png 2> $1/bare.err; grep -q 'no voltage-colour file beside the case' $1/bare.err; [ $(grep -c '不存在，您想输入它吗' $1/bare.err) = 3 ]; [ -s $1/bare/c.png ]; [ ! -e $1/bare/Pelmora.Fig ]"
    $<TARGET_FILE:pelmora> ${network_out} ${PROJECT_SOURCE_DIR})
# A symbol or colour file that cannot be read: one line of stderr each, the library's box quoted
# in it, and no picture.
add_test(NAME tool_network_unreadable_files COMMAND sh -c
    "set -e; c=$2/examples/case118.m; rm -f $1/u.png; printf junk > $1/junk.Fig; ! $0 network $c --figures $1/none.TXT -o $1/u.png 2> $1/u1.err; ! $0 network $c --figures $2/examples/Figure.TXT --voltage-colors $1/junk.Fig -o $1/u.png 2> $1/u2.err; grep -qx 'pelmora: [^ ]*none.TXT: cannot load it as a symbol file (give one with --figures): \"无法打开文件“.*' $1/u1.err; [ $(grep -c . $1/u1.err) = 1 ]; grep -qx 'pelmora: [^ ]*junk.Fig: cannot read it as a voltage-colour file: \".*\"' $1/u2.err; [ $(grep -c . $1/u2.err) = 1 ]; [ ! -e $1/u.png ]"
    $<TARGET_FILE:pelmora> ${network_out} ${PROJECT_SOURCE_DIR})
# A picture of more than 32767 pixels a side is refused before anything is written.
add_test(NAME tool_network_too_large COMMAND sh -c
    "t=\"$0 network $2/examples/case118.m --figures $2/examples/Figure.TXT --voltage-colors $2/examples/Transmission.Fig\"; $t --save-layout $1/wide.csv -o $1/wide-ok.png || exit 1; sed -i 's/^1,[-0-9]*,/1,40000,/' $1/wide.csv; rm -f $1/wide.png; $t --layout $1/wide.csv -o $1/wide.png 2> $1/wide.err; s=$?; [ $s = 1 ] && grep -q 'more than 32767 a side' $1/wide.err && [ ! -e $1/wide.png ]"
    $<TARGET_FILE:pelmora> ${network_out} ${PROJECT_SOURCE_DIR})
# Print style through the command: the page option gives an A4 PDF with the case's title in
# its title block; print style refuses a background of another colour.
add_test(NAME tool_network_print_page COMMAND sh -c
    "set -e; $0 network $2/examples/case118.m --figures $2/examples/Figure.TXT --voltage-colors $2/examples/Transmission.Fig --style print --page A4-landscape --date 2024-05-01 -o $1/print.pdf; pdfinfo $1/print.pdf | grep -q '842 x 595 pts'; pdftotext $1/print.pdf - | grep -q 'IEEE 118 bus'"
    $<TARGET_FILE:pelmora> ${network_out} ${PROJECT_SOURCE_DIR})
add_test(NAME tool_network_print_background COMMAND sh -c
    "$0 network $1/examples/case118.m --style print --background 0x101010 -o /nonexistent/x.png 2> /dev/stdout; [ $? = 2 ]"
    $<TARGET_FILE:pelmora> ${PROJECT_SOURCE_DIR})
set_tests_properties(tool_network_print_background PROPERTIES PASS_REGULAR_EXPRESSION
    "--style print paints on white")
if(NOT EXISTS ${PELMORA_CASES_DIR}/case300.m)
    set_tests_properties(tool_network_questions PROPERTIES DISABLED TRUE)
endif()
set_tests_properties(tool_network_damaged tool_network_layout_round_trip tool_network_questions
    tool_network_unreadable_files
    tool_network_no_colour_file tool_network_too_large tool_network_print_page
    tool_network_print_background PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/qt/lsan.supp:print_suppressions=0")
