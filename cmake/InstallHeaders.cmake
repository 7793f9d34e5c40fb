# Run at install time: the installed headers name each other as <pelmora/...>, so that a host
# needs only the include folder on its path, not the library's own folders. In the source tree
# they include each other relative to the tree's root.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${PELMORA_INCLUDEDIR}/pelmora")
file(GLOB_RECURSE headers "${root}/*.h")
foreach(header IN LISTS headers)
    file(READ "${header}" text)
    string(REGEX REPLACE "#include \"((platform|symbols|voltage|module)/[^\"]+)\""
        "#include <pelmora/\\1>" rewritten "${text}")
    if(NOT rewritten STREQUAL text)
        file(WRITE "${header}" "${rewritten}")
    endif()
endforeach()
