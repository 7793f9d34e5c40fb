# Tests of the case reader and, with the Qt backend, of the network's layout and painting.
if(NOT TARGET PelmoraCase)
    return()
endif()

add_executable(pelmora_network_tests ${CMAKE_CURRENT_LIST_DIR}/CaseFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../TestMain.cpp ${CMAKE_CURRENT_LIST_DIR}/../Support.cpp)
target_link_libraries(pelmora_network_tests PRIVATE PelmoraCase GTest::gtest)
target_include_directories(pelmora_network_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
# The public cases beside the repository (CI keeps a copy beside the clone).
target_compile_definitions(pelmora_network_tests PRIVATE PELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELMORA_CASES_DIR="${PROJECT_SOURCE_DIR}/../shared/cases")
gtest_discover_tests(pelmora_network_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
