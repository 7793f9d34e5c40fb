# Tests of the library as a host sees it: the installed package, the exported boundary and the
# command-line tool.

# A host project outside the tree, built against the installed package.
add_test(NAME host_installed_package
    COMMAND ${CMAKE_COMMAND}
        -DBUILD_DIR=${PROJECT_BINARY_DIR}
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/host-package
        -DHOST_SOURCE=${CMAKE_CURRENT_LIST_DIR}/project
        -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples
        -DREADME=${PROJECT_SOURCE_DIR}/README.md
        -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
        -DINCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
        -DDATADIR=${CMAKE_INSTALL_DATADIR}
        -DCXX=${CMAKE_CXX_COMPILER}
        -DSANITIZE=${PELMORA_SANITIZE}
        -DGENERATOR=${CMAKE_GENERATOR}
        -P ${CMAKE_CURRENT_LIST_DIR}/RunHost.cmake)
set_tests_properties(host_installed_package PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

# The module exports its boundary and nothing else.
add_test(NAME module_exports_only_its_boundary
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:Pelmora>
        -P ${CMAKE_CURRENT_LIST_DIR}/CheckExports.cmake)

# pelmora colors.
set(PELMORA_TOOL $<TARGET_FILE:pelmora>)
add_test(NAME tool_colors COMMAND ${PELMORA_TOOL} colors ${PROJECT_SOURCE_DIR}/examples/Pelmora.Fig)
set_tests_properties(tool_colors PROPERTIES
    PASS_REGULAR_EXPRESSION "66 +110 +#C00060 +0x006000C0 2.*DC colour: +#00B0F0")
add_test(NAME tool_colors_json
    COMMAND ${PELMORA_TOOL} colors ${PROJECT_SOURCE_DIR}/examples/Pelmora.Fig --json)
set_tests_properties(tool_colors_json PROPERTIES
    PASS_REGULAR_EXPRESSION "\"lower\": 66, \"upper\": 110, \"color\": \"#C00060\", \"colorref\": 6291648, \"width\": 2")
add_test(NAME tool_colors_missing_file COMMAND ${PELMORA_TOOL} colors no-such-file.fig)
set_tests_properties(tool_colors_missing_file PROPERTIES WILL_FAIL TRUE)
add_test(NAME tool_colors_wrong_format
    COMMAND ${PELMORA_TOOL} colors ${PROJECT_SOURCE_DIR}/examples/Figure.TXT)
set_tests_properties(tool_colors_wrong_format PROPERTIES WILL_FAIL TRUE)
add_test(NAME tool_version COMMAND ${PELMORA_TOOL} --version)
set_tests_properties(tool_version PROPERTIES PASS_REGULAR_EXPRESSION "^pelmora 2\\.0\\.0\\.1\n$")
add_test(NAME tool_help COMMAND ${PELMORA_TOOL} --help)
set_tests_properties(tool_help PROPERTIES PASS_REGULAR_EXPRESSION "colors FILE.*figures FILE")
