// The one converter between the library's GBK bytes and UTF-8 at the edges
// (console output, file names from a command line, the Qt backend).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// Exact conversions: nothing when the input holds bytes that are invalid or cut off.
std::optional<std::string> GbkToUtf8(std::string_view gbk);
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// For display: every byte sequence that does not convert becomes U+FFFD.
std::string GbkToUtf8Lossy(std::string_view gbk);

} // namespace pelmora
