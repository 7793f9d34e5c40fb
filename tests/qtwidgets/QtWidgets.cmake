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
