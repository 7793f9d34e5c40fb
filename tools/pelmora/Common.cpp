#include "Commands.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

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
