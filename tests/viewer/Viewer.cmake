# Tests of the viewer, offscreen, with the library's dialogs driven by the scripted backend.
if(NOT TARGET PelmoraViewer)
    return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test Svg)
add_executable(pelmora_viewer_tests ${CMAKE_CURRENT_LIST_DIR}/ViewerTest.cpp)
target_link_libraries(pelmora_viewer_tests PRIVATE PelmoraViewer GTest::gtest Qt6::Test Qt6::Svg)
# The print export is checked against the tool's picture of the same files.
target_compile_definitions(pelmora_viewer_tests PRIVATE PELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELMORA_TOOL="$<TARGET_FILE:pelmora>")
add_dependencies(pelmora_viewer_tests pelmora)
if(PELMORA_SANITIZE)
    target_compile_options(pelmora_viewer_tests PRIVATE -fno-sanitize=vptr)
endif()
add_test(NAME viewer_tests COMMAND pelmora_viewer_tests)
set_tests_properties(viewer_tests PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;HOME=${CMAKE_CURRENT_BINARY_DIR}/viewer-home;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/qt/lsan.supp")

# --help and --version answer without a display.
if(TARGET pelmora-view)
    add_test(NAME viewer_help_without_a_display COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY
        --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM $<TARGET_FILE:pelmora-view> --help)
    set_tests_properties(viewer_help_without_a_display PROPERTIES
        PASS_REGULAR_EXPRESSION "^usage: pelmora-view")
    add_test(NAME viewer_version_without_a_display COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY
        --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM $<TARGET_FILE:pelmora-view> --version)
    set_tests_properties(viewer_version_without_a_display PROPERTIES
        PASS_REGULAR_EXPRESSION "^pelmora-view 2\\.0\\.0\\.1\n$")
    # Misuse is said as the tool says it: the argument, the reason, where the usage is.
    function(viewer_misuse name message)
        add_test(NAME viewer_misuse_${name} COMMAND $<TARGET_FILE:pelmora-view> ${ARGN})
        set_tests_properties(viewer_misuse_${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
            PASS_REGULAR_EXPRESSION "pelmora-view: ${message}\n\\(pelmora-view --help for its usage\\)\n$")
    endfunction()
    viewer_misuse(an_option "--colour: not an option of the viewer" --colour)
    viewer_misuse(no_value "--find: takes a value" a.m --find)
    viewer_misuse(two_files "b.dia: a second file; give one diagram or case" a.dia b.dia)
endif()

# The viewer on power-flow cases, with real mouse and key events.
add_executable(pelmora_network_viewer_tests ${CMAKE_CURRENT_LIST_DIR}/NetworkViewerTest.cpp)
target_link_libraries(pelmora_network_viewer_tests PRIVATE PelmoraViewer GTest::gtest Qt6::Test)
# It runs from bin/ of a prefix laid out as the package installs, whose share/pelmora holds the
# example symbol library, as the installed viewer finds its own.
set(network_viewer_prefix ${CMAKE_CURRENT_BINARY_DIR}/network-viewer-prefix)
set_target_properties(pelmora_network_viewer_tests PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${network_viewer_prefix}/bin)
configure_file(${PROJECT_SOURCE_DIR}/examples/Figure.TXT
    ${network_viewer_prefix}/share/pelmora/Figure.TXT COPYONLY)
target_compile_definitions(pelmora_network_viewer_tests PRIVATE
    PELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PELMORA_CASES_DIR="${PELMORA_CASES_DIR}"
    PELMORA_INSTALLED_FIGURES="${network_viewer_prefix}/share/pelmora/Figure.TXT")
if(PELMORA_SANITIZE)
    target_compile_options(pelmora_network_viewer_tests PRIVATE -fno-sanitize=vptr)
endif()
add_test(NAME network_viewer_tests COMMAND pelmora_network_viewer_tests)
set_tests_properties(network_viewer_tests PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;HOME=${CMAKE_CURRENT_BINARY_DIR}/network-viewer-home;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/qt/lsan.supp")
