#include "Commands.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace pelmora::tool {

namespace {

// Reads the registry through the protected static map that CFigure exports; never built.
struct RegistryWalk : CFigure {
    static std::vector<std::pair<WORD, CFigure*>> ByCode() {
        std::vector<std::pair<WORD, CFigure*>> figures;
        POSITION pos = c_shapes.GetStartPosition();
        while (pos) {
            WORD wType;
            void* p;
            c_shapes.GetNextAssoc(pos, wType, p);
            if (p)
                figures.emplace_back(wType, static_cast<CFigure*>(p));
        }
        std::sort(figures.begin(), figures.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return figures;
    }
};

} // namespace

std::vector<std::pair<WORD, CFigure*>> FiguresByCode() {
    return RegistryWalk::ByCode();
}

CString PathArgument(const std::string& utf8) {
    return CString(Utf8ToGbk(utf8).value_or(utf8));
}

namespace {

// Text with bytes above 0x7F that are all well-formed UTF-8 sequences. GBK text of Chinese
// names almost never is.
bool LooksLikeUtf8(const std::string& s) {
    bool bHigh = false;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The number of continuation bytes that the lead byte announces.
        size_t n;
        if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        if (i + n >= s.size())
            return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        bHigh = true;
        i += n + 1;
    }
    return bHigh;
}

} // namespace

void WarnAboutSymbolFile(const char* lpszCommand, const std::string& file, bool bEmpty) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (LooksLikeUtf8(text))
        std::fprintf(stderr,
                     "pelmora %s: warning: '%s' looks like UTF-8 text; symbol files are GBK, so "
                     "its names will be garbled (convert it with iconv -f UTF-8 -t GBK)\n",
                     lpszCommand, file.c_str());
    if (bEmpty && CFigure::GetFigureCount() == 0)
        std::fprintf(stderr, "pelmora %s: warning: '%s' holds no figure at all\n", lpszCommand,
                     file.c_str());
}

bool ParseWhole(const std::string& s, long long nMin, long long nMax, long long& n) {
    if (s.empty())
        return false;
    errno = 0;
    char* pEnd = nullptr;
    n = std::strtoll(s.c_str(), &pEnd, 10);
    return errno == 0 && *pEnd == '\0' && n >= nMin && n <= nMax;
}

bool ParseColorArgument(const std::string& s, COLORREF& cr) {
    const bool bHash = !s.empty() && s[0] == '#';
    const bool bHex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const std::string digits = bHash ? s.substr(1) : bHex ? s.substr(2) : s;
    if (digits.empty() || !std::isxdigit((unsigned char)digits[0]) || (bHash && digits.size() != 6))
        return false;
    errno = 0;
    char* pEnd = nullptr;
    const unsigned long long n = std::strtoull(digits.c_str(), &pEnd, bHash || bHex ? 16 : 10);
    if (errno != 0 || *pEnd != '\0' || n > 0xFFFFFF)
        return false;
    // #RRGGBB names red first; a COLORREF holds it in its low byte.
    cr = bHash ? RGB((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF) : COLORREF(n);
    return true;
}

bool ParseFileArguments(const char* lpszCommand, const Args& args, std::string& file, bool& bJson) {
    file.clear();
    bJson = false;
    for (const std::string& a : args) {
        if (a == "--json") {
            bJson = true;
        } else if (file.empty()) {
            file = a;
        } else {
            std::fprintf(stderr, "pelmora %s: unexpected argument '%s'\n", lpszCommand, a.c_str());
            return false;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: pelmora %s FILE [--json]\n", lpszCommand);
        return false;
    }
    return true;
}

} // namespace pelmora::tool
