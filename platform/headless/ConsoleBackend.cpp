#include "platform/headless/ConsoleBackend.h"

#include <cstdio>
#include <string>

namespace pelmora {

int ConsoleBackend::MessageBox(const CString& text, UINT nType) {
    std::string s = AfxToUtf8(text);
    s += '\n';
    std::fwrite(s.data(), 1, s.size(), stderr);
    std::fflush(stderr);
    return AfxSafeAnswer(nType);
}

int ConsoleBackend::RunModalDialog(CDialog&) {
    return IDCANCEL;
}

} // namespace pelmora
