#include "platform/headless/ConsoleBackend.h"

#include "platform/Dialog.h"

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

int ConsoleBackend::RunModalDialog(CDialog& dlg) {
    // The dialog is built and initialised, so its initialisation runs headless too. Nobody
    // can answer: it ends as if cancelled, so its state agrees with the result.
    if (!AfxCreateDialog(dlg))
        return -1;
    dlg.EndDialog(IDCANCEL);
    AfxDestroyDialog(dlg);
    return IDCANCEL;
}

} // namespace pelmora
