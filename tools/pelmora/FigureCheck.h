// pelmora figures --check FILE: what the symbol-file reader would repair or drop in a file,
// found by scanning the file's bytes with the reader's rules. The library's reader itself
// repairs silently; this says where and what.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelmora::tool {

// One thing the reader would not take as written, on a line of the file (from 1).
struct Finding {
    int nLine;
    std::string text; // UTF-8
};

// The findings for the bytes of a symbol file, in the order of the file: NUL bytes,
// over-long lines, carriage returns that end no line, text in UTF-8 rather than GBK,
// records and counts that the line cuts short, keywords out of place, a BEGIN line that
// ends the load, and a definition the file leaves open.
std::vector<Finding> CheckFigureFile(std::string_view bytes);

// Prints the findings for the file as "FILE:LINE: text", then a count; 0 when there were
// none, 1 when there were some or the file cannot be read.
int RunFigureCheck(const std::string& file);

} // namespace pelmora::tool
