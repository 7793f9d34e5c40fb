#include "platform/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace pelmora {
namespace {

// Converts with iconv. With bLossy, a sequence that does not convert is replaced with
// `replacement` and skipped one byte at a time; otherwise the conversion fails.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   bool bLossy, std::string_view replacement) {
    // Bytes below 0x80 are the same ASCII in GBK and in UTF-8: a text of only those (numbers,
    // most names and labels) is its own conversion, without opening a converter.
    if (std::all_of(in.begin(), in.end(), [](char c) { return (unsigned char)c < 0x80; }))
        return std::string(in);
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char* pIn = const_cast<char*>(in.data());
    size_t nIn = in.size();
    char buf[1024];
    bool bOk = true;
    while (nIn > 0) {
        char* pOut = buf;
        size_t nOut = sizeof buf;
        size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
        out.append(buf, static_cast<size_t>(pOut - buf));
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ (invalid) or EINVAL (cut off at the end).
        if (!bLossy) {
            bOk = false;
            break;
        }
        out.append(replacement);
        ++pIn;
        --nIn;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    if (!bOk)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
    return Convert("UTF-8", "GBK", gbk, false, {});
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
    return Convert("GBK", "UTF-8", utf8, false, {});
}

std::string GbkToUtf8Lossy(std::string_view gbk) {
    return Convert("UTF-8", "GBK", gbk, true, "\xEF\xBF\xBD").value_or(std::string());
}

} // namespace pelmora
