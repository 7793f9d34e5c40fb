# Tests of the viewer, offscreen, with the library's dialogs driven by the scripted backend.
if(NOT TARGET PelmoraViewer)
    return()
endif()
add_executable(pelmora_viewer_tests ${CMAKE_CURRENT_LIST_DIR}/ViewerTest.cpp)
target_link_libraries(pelmora_viewer_tests PRIVATE PelmoraViewer GTest::gtest)
target_compile_definitions(pelmora_viewer_tests PRIVATE PELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(PELMORA_SANITIZE)
    target_compile_options(pelmora_viewer_tests PRIVATE -fno-sanitize=vptr)
endif()
add_test(NAME viewer_tests COMMAND pelmora_viewer_tests)
set_tests_properties(viewer_tests PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;HOME=${CMAKE_CURRENT_BINARY_DIR}/viewer-home;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/qt/lsan.supp")
