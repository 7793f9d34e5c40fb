# Tests of the Qt backend: pixel checks of the QPainter target and the picture writers.
if(NOT TARGET PelmoraQt)
    return()
endif()

file(GLOB PELMORA_QT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
add_executable(pelmora_qt_tests ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../Support.cpp ${PELMORA_QT_TEST_SOURCES})
target_link_libraries(pelmora_qt_tests PRIVATE PelmoraQt PelmoraObjects GTest::gtest)
target_include_directories(pelmora_qt_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(pelmora_qt_tests PRIVATE PELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# Offscreen: no display needed. The suppressions file says why LeakSanitizer needs one.
set(PELMORA_QT_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
gtest_discover_tests(pelmora_qt_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${PELMORA_QT_TEST_ENVIRONMENT}")
