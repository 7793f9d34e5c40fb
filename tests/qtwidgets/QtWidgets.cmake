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

# pelmora edit refuses without a display, and says how to use it.
if(TARGET pelmora)
    add_test(NAME tool_edit_without_a_display
        COMMAND pelmora edit ${CMAKE_CURRENT_BINARY_DIR}/edit-new.Fig)
    set_tests_properties(tool_edit_without_a_display PROPERTIES
        ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=unset:;DISPLAY=unset:;WAYLAND_DISPLAY=unset:"
        PASS_REGULAR_EXPRESSION "pelmora edit: no display available")
    add_test(NAME tool_edit_without_a_display_status
        COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY
            --unset=WAYLAND_DISPLAY $<TARGET_FILE:pelmora> edit ${CMAKE_CURRENT_BINARY_DIR}/edit-new.Fig)
    set_tests_properties(tool_edit_without_a_display_status PROPERTIES WILL_FAIL TRUE)
    add_test(NAME tool_edit_usage COMMAND pelmora edit)
    set_tests_properties(tool_edit_usage PROPERTIES WILL_FAIL TRUE)
    add_test(NAME tool_edit_help COMMAND pelmora edit --help)
    set_tests_properties(tool_edit_help PROPERTIES PASS_REGULAR_EXPRESSION "usage: pelmora edit FILE.Fig")
endif()
