# The Qt Widgets backend driven through real widgets with real mouse and key events (QtTest),
# offscreen: no display needed.
if(NOT TARGET PelmoraQtWidgets)
    return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(pelmora_qtwidgets_tests ${CMAKE_CURRENT_LIST_DIR}/QtUiBackendTest.cpp)
set_target_properties(pelmora_qtwidgets_tests PROPERTIES AUTOMOC ON)
target_link_libraries(pelmora_qtwidgets_tests PRIVATE PelmoraQtWidgets PelmoraObjects Qt6::Test)
target_include_directories(pelmora_qtwidgets_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
add_test(NAME qtwidgets COMMAND pelmora_qtwidgets_tests)
set_tests_properties(qtwidgets PROPERTIES TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/qt/lsan.supp")

# pelmora edit's session: where it saves and what it asks, with real clicks and keys.
if(TARGET pelmora)
    add_executable(pelmora_edit_tests ${CMAKE_CURRENT_LIST_DIR}/EditSessionTest.cpp
        ${PROJECT_SOURCE_DIR}/tools/pelmora/EditSession.cpp)
    set_target_properties(pelmora_edit_tests PROPERTIES AUTOMOC ON)
    target_link_libraries(pelmora_edit_tests PRIVATE PelmoraQtWidgets PelmoraObjects Qt6::Test)
    target_include_directories(pelmora_edit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..
        ${PROJECT_SOURCE_DIR}/tools/pelmora)
    target_compile_definitions(pelmora_edit_tests PRIVATE PELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME edit_session COMMAND pelmora_edit_tests)
    set_tests_properties(edit_session PROPERTIES TIMEOUT 120
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/qt/lsan.supp")
endif()

# pelmora edit refuses without a display, and says how to use it.
if(TARGET pelmora)
    add_test(NAME tool_edit_without_a_display
        COMMAND pelmora edit ${CMAKE_CURRENT_BINARY_DIR}/edit-new.Fig)
    set_tests_properties(tool_edit_without_a_display PROPERTIES
        ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=unset:;DISPLAY=unset:;WAYLAND_DISPLAY=unset:"
        PASS_REGULAR_EXPRESSION "^pelmora: edit: no display available \\(set DISPLAY")
    add_test(NAME tool_edit_without_a_display_status
        COMMAND sh -c "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY \"$0\" edit \"$1\"; test $? -eq 3"
            $<TARGET_FILE:pelmora> ${CMAKE_CURRENT_BINARY_DIR}/edit-new.Fig)
    add_test(NAME tool_edit_usage COMMAND pelmora edit)
    set_tests_properties(tool_edit_usage PROPERTIES WILL_FAIL TRUE)
    # Misuse is said as every command says it, with the pointer to the usage.
    function(edit_misuse name message)
        add_test(NAME tool_edit_misuse_${name} COMMAND pelmora edit ${ARGN})
        set_tests_properties(tool_edit_misuse_${name} PROPERTIES PASS_REGULAR_EXPRESSION
            "^pelmora: edit: ${message}\n\\(pelmora help edit for its usage\\)\n$")
    endfunction()
    edit_misuse(nothing "give the voltage-colour file to edit")
    edit_misuse(two_files "takes one voltage-colour file" a.Fig b.Fig)
    edit_misuse(an_option "'--colour' is not an option of edit" --colour)
    add_test(NAME tool_edit_help COMMAND pelmora edit --help)
    set_tests_properties(tool_edit_help PROPERTIES PASS_REGULAR_EXPRESSION "usage: pelmora edit FILE.Fig")
endif()
