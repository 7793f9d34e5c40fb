#include "Commands.h"

#include "platform/Gbk.h"

#include <cstdio>

namespace pelmora::tool {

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
