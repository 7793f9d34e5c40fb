// A small JSON writer for the tool's --json output.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pelmora::tool {

// The text as a JSON string literal; the text must be UTF-8.
inline std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// A float as JSON: the shortest form that reads back as the same float; null for NaN and
// infinities, which JSON cannot hold.
inline std::string JsonNumber(float f) {
    if (f != f || f - f != 0.0f)
        return "null";
    char buf[32];
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, double(f));
        if (std::strtof(buf, nullptr) == f)
            break;
    }
    return buf;
}

} // namespace pelmora::tool
