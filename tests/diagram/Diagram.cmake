# Tests of the diagram file and its painting, on the Qt backend.
if(NOT TARGET PelmoraDiagram)
    return()
endif()

add_executable(pelmora_diagram_tests ${CMAKE_CURRENT_LIST_DIR}/DiagramTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PrintStyleTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../qt/QtTestMain.cpp ${CMAKE_CURRENT_LIST_DIR}/../Support.cpp)
target_link_libraries(pelmora_diagram_tests PRIVATE PelmoraDiagram Qt6::Svg GTest::gtest)
# The style table's network rows draw a case as the network command does.
if(TARGET PelmoraNetwork)
    target_link_libraries(pelmora_diagram_tests PRIVATE PelmoraNetwork)
    target_compile_definitions(pelmora_diagram_tests PRIVATE PELMORA_TEST_NETWORK)
endif()
target_include_directories(pelmora_diagram_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(pelmora_diagram_tests PRIVATE PELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(PELMORA_SANITIZE)
    target_compile_options(pelmora_diagram_tests PRIVATE -fno-sanitize=vptr)
endif()
gtest_discover_tests(pelmora_diagram_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 TEST_LIST pelmora_diagram_tests_TESTS)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/DiagramTestEnvironment.cmake
    "if(pelmora_diagram_tests_TESTS)\n"
    "  set_tests_properties(\${pelmora_diagram_tests_TESTS} PROPERTIES ENVIRONMENT\n"
    "    \"QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/qt/lsan.supp\")\n"
    "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_CURRENT_BINARY_DIR}/DiagramTestEnvironment.cmake)
