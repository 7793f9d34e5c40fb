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
# Offscreen: no display needed. The suppressions file says why LeakSanitizer needs one. The
# discovered tests get their environment from a file that CTest reads after their list.
gtest_discover_tests(pelmora_qt_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 TEST_LIST pelmora_qt_tests_TESTS)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/QtTestEnvironment.cmake
    "if(pelmora_qt_tests_TESTS)\n"
    "  set_tests_properties(\${pelmora_qt_tests_TESTS} PROPERTIES ENVIRONMENT\n"
    "    \"QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp\")\n"
    "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_CURRENT_BINARY_DIR}/QtTestEnvironment.cmake)

# Text with no platform named and no display: the library starts Qt offscreen by itself.
add_test(NAME qt_text_without_a_platform COMMAND pelmora_qt_tests --gtest_filter=TextTest.*)
set_tests_properties(qt_text_without_a_platform PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp"
    ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=unset:;DISPLAY=unset:;WAYLAND_DISPLAY=unset:")

# Checks the size and pixels of the pictures that the tool's tests write.
add_executable(pelmora_image_check ${CMAKE_CURRENT_LIST_DIR}/ImageCheck.cpp)
target_link_libraries(pelmora_image_check PRIVATE Qt6::Gui Qt6::Svg)

# `pelmora render` draws every figure of the example file at scale 1, at four rotations, as
# real GDI drew the same calls (tests/raster/figures).
if(TARGET pelmora)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/render-figures)
    foreach(variant angle0 angle0.3 quarter turn1)
        add_test(NAME tool_render_figures_${variant} COMMAND ${CMAKE_COMMAND}
            -DTOOL=$<TARGET_FILE:pelmora> -DCHECK=$<TARGET_FILE:pelmora_image_check>
            -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/render-figures
            -DVARIANT=${variant} -P ${PROJECT_SOURCE_DIR}/tests/raster/RenderFigures.cmake)
        set_tests_properties(tool_render_figures_${variant} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
    endforeach()
endif()
