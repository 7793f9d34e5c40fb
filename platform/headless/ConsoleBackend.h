// The console backend: for hosts without a display. It never blocks.
#pragma once

#include "platform/UiBackend.h"

namespace pelmora {

class ConsoleBackend : public UiBackend {
public:
    // Prints the text as UTF-8 and a newline to standard error and gives the safe answer.
    int MessageBox(const CString& text, UINT nType) override;
    // Builds the dialog and runs its OnInitDialog, then ends it at once with IDCANCEL.
    int RunModalDialog(CDialog& dlg) override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

} // namespace pelmora
