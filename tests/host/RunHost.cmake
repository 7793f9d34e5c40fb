cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh prefix, builds the host projects against it and runs them:
# through CMake's package, through pkg-config, and the README's C++ snippets.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/run ${WORK_DIR}/build)
set(prefix ${WORK_DIR}/prefix)

function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}")
    endif()
endfunction()

function(run_host name)
    execute_process(COMMAND ${ARGN}
        WORKING_DIRECTORY ${WORK_DIR}/run RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    message("${out}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${name} failed (${rc})")
    endif()
endfunction()

set(flags "-Wall -Wextra -Wpedantic -Werror")
if(SANITIZE)
    # The dynamic-type check too: the boundary classes' type information is exported.
    string(APPEND flags " -fsanitize=address,undefined")
endif()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The headers name each other as <pelmora/...>: no folder of the library's tree is needed on
# a host's include path, and the module's resource numbers stay inside.
file(GLOB_RECURSE headers ${prefix}/${INCLUDEDIR}/*.h)
foreach(header IN LISTS headers)
    file(STRINGS ${header} bare REGEX "#include \"(platform|symbols|voltage|module)/")
    if(bare)
        message(FATAL_ERROR "${header} includes a path of the library's tree: ${bare}")
    endif()
endforeach()
# Internal headers are named *_p.h: none is installed, and no installed header includes one,
# so that the host projects below build without them.
foreach(header IN LISTS headers)
    if(header MATCHES "_p\\.h$")
        message(FATAL_ERROR "the internal header ${header} is installed")
    endif()
    file(STRINGS ${header} internal REGEX "#include [<\"][^>\"]*_p\\.h[>\"]")
    if(internal)
        message(FATAL_ERROR "${header} includes an internal header: ${internal}")
    endif()
endforeach()
foreach(f Figure.TXT Pelmora.Fig Pelmora-safe.Fig substation.dia)
    if(NOT EXISTS ${prefix}/${DATADIR}/pelmora/${f})
        message(FATAL_ERROR "share/pelmora/${f} is not installed")
    endif()
endforeach()

# The README's C++ blocks: a block with its own main is a program of its own; the others go
# into main, each in a scope of its own, with their #include lines at the top of the file.
# Blocks that include <pelmora/Qt.h> make a second such program, linked with the Qt backend.
file(READ ${README} readme)
set(includes "")
set(body "")
set(qt_includes "")
set(qt_body "")
set(nPrograms 0)
set(rest "${readme}")
while(TRUE)
    string(FIND "${rest}" "```cpp\n" start)
    if(start EQUAL -1)
        break()
    endif()
    math(EXPR start "${start} + 7")
    string(SUBSTRING "${rest}" ${start} -1 rest)
    string(FIND "${rest}" "```" end)
    string(SUBSTRING "${rest}" 0 ${end} block)
    string(SUBSTRING "${rest}" ${end} -1 rest)
    if(block MATCHES "int main\\(")
        math(EXPR nPrograms "${nPrograms} + 1")
        file(WRITE ${WORK_DIR}/build/readme_program_${nPrograms}.cpp "${block}")
        continue()
    endif()
    string(REGEX MATCH "^(#include[^\n]*\n|\n)*" head "${block}")
    string(LENGTH "${head}" n)
    string(SUBSTRING "${block}" ${n} -1 code)
    # The version snippet is also a program of its own, as a host would write it alone: it
    # names nothing of the module, and must find the module loaded all the same.
    if(code MATCHES "AfxFindModuleVersion")
        file(WRITE ${WORK_DIR}/build/readme_version.cpp "#include <cstdio>\n${head}\nint main() {\n"
            "${code}std::printf(\"[%s]\\n\", version.GetString());\nreturn 0;\n}\n")
    endif()
    if(head MATCHES "<pelmora/Qt.h>")
        string(APPEND qt_includes "${head}")
        string(APPEND qt_body "{\n${code}}\n")
    else()
        string(APPEND includes "${head}")
        string(APPEND body "{\n${code}}\n")
    endif()
endwhile()
if(body STREQUAL "" OR qt_body STREQUAL "")
    message(FATAL_ERROR "no C++ snippets found in ${README}")
endif()
file(WRITE ${WORK_DIR}/build/readme_snippets.cpp "${includes}\nint main() {\n${body}return 0;\n}\n")
file(WRITE ${WORK_DIR}/build/readme_snippets_qt.cpp
    "${qt_includes}\nint main() {\n${qt_body}return 0;\n}\n")

run(${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_FLAGS=${flags})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
set(programs "")
foreach(i RANGE 1 ${nPrograms})
    if(i GREATER 0)
        list(APPEND programs readme_program_${i})
    endif()
endforeach()
foreach(t readme_snippets readme_snippets_qt readme_version ${programs})
    if(NOT EXISTS ${WORK_DIR}/build/${t})
        message(FATAL_ERROR "${t} was not built")
    endif()
endforeach()

run_host(host ${WORK_DIR}/build/host ${EXAMPLES}/Pelmora.Fig)
run_host(dlopen_host ${WORK_DIR}/build/dlopen_host ${prefix}/${LIBDIR}/libPelmora.so)

# A host built with pkg-config alone, on the installed example table.
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
        pkg-config --cflags --libs pelmora
    RESULT_VARIABLE rc OUTPUT_VARIABLE pc ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config pelmora failed: ${err}")
endif()
separate_arguments(pc UNIX_COMMAND "${pc}")
separate_arguments(cxxflags UNIX_COMMAND "${flags}")
run(${CXX} -std=c++20 ${cxxflags} ${HOST_SOURCE}/host.cpp ${pc} -o ${WORK_DIR}/build/pc_host)
run_host(pc_host ${WORK_DIR}/build/pc_host ${prefix}/${DATADIR}/pelmora/Pelmora.Fig)

# The README's version snippet alone, through CMake and through pkg-config, with a linker that
# drops the libraries whose symbols nothing names: the version is found all the same.
run(${CXX} -std=c++20 ${cxxflags} -Wl,--as-needed ${WORK_DIR}/build/readme_version.cpp ${pc}
    -o ${WORK_DIR}/build/pc_readme_version)
foreach(t readme_version pc_readme_version)
    execute_process(COMMAND ${WORK_DIR}/build/${t} RESULT_VARIABLE rc OUTPUT_VARIABLE out
        ERROR_VARIABLE out)
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "[2.0.0.1]\n")
        message(FATAL_ERROR "${t} does not find the module's version (${rc}): ${out}")
    endif()
endforeach()

# The Qt host through pelmora-qt.pc, when the package has the Qt backend.
if(EXISTS ${prefix}/${LIBDIR}/pkgconfig/pelmora-qt.pc)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
            pkg-config --cflags --libs pelmora-qt
        RESULT_VARIABLE rc OUTPUT_VARIABLE pcqt ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "pkg-config pelmora-qt failed: ${err}")
    endif()
    separate_arguments(pcqt UNIX_COMMAND "${pcqt}")
    run(${CXX} -std=c++20 ${cxxflags} ${HOST_SOURCE}/qt_host.cpp ${pcqt} -o ${WORK_DIR}/build/pc_qt_host)
    run_host(pc_qt_host ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
        --unset=QT_QPA_PLATFORM ${WORK_DIR}/build/pc_qt_host)
endif()

# The Qt host, when the package has the Qt backend; no display is needed.
if(EXISTS ${WORK_DIR}/build/qt_host)
    run_host(qt_host ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
        --unset=QT_QPA_PLATFORM ${WORK_DIR}/build/qt_host)
    if(NOT EXISTS ${WORK_DIR}/run/host.png)
        message(FATAL_ERROR "qt host wrote no picture")
    endif()
endif()

# The Qt Widgets host, offscreen: the library's dialog and question come up and are answered.
if(EXISTS ${WORK_DIR}/build/qtwidgets_host)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${WORK_DIR}/build/qtwidgets_host ${EXAMPLES}/Pelmora.Fig
        WORKING_DIRECTORY ${WORK_DIR}/run RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    message("${out}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "qtwidgets host failed (${rc})")
    endif()
endif()
