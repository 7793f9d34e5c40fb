#include "Commands.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <cstdio>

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
