// The UI backend: the one seam through which the library reaches the user. One per process,
// replaceable. The console backend is installed until a host installs another.
#pragma once

#include "platform/Rect.h"
#include "platform/String.h"
#include "platform/Types.h"

class CDialog;

namespace pelmora {

struct DialogTemplate;

class UiBackend {
public:
    virtual ~UiBackend() = default;
    // Shows a modal message box with the GBK text and the MB_ style; returns the button pressed.
    virtual int MessageBox(const CString& text, UINT nType) = 0;
    // Runs the dialog modally: builds it from its template, calls OnInitDialog, delivers the
    // user's actions until EndDialog, and returns the value given to EndDialog.
    virtual int RunModalDialog(CDialog& dlg) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // What windows measure on this backend's screen. The defaults are the fixed, documented
    // numbers of SysMetrics.h, which the headless backends keep so that geometry tests are
    // exact; a backend with a real display answers from its fonts and style.
    //
    // GetSystemMetrics's answer for an SM_ index.
    virtual int SystemMetric(int nIndex);
    // The base units of a dialog built from the template: a dialog unit is a quarter of cx
    // pixels across and an eighth of cy pixels down.
    virtual CSize DialogBaseUnits(const DialogTemplate& tmpl);
    // The default row height of a list box, and the height of a closed drop-down combo box,
    // in a dialog built from the template.
    virtual int ListItemHeight(const DialogTemplate& tmpl);
    virtual int ComboHeight(const DialogTemplate& tmpl);
};

// The backend in force (the console backend until another is installed).
UiBackend& AfxGetUiBackend();
// Installs a backend, which the caller keeps alive, and returns the previous one; nullptr
// goes back to the console backend.
UiBackend* AfxSetUiBackend(UiBackend* pBackend);

// The safe answer to a box of this style: OK for OK, No for Yes/No, Cancel where there is one.
int AfxSafeAnswer(UINT nType);

} // namespace pelmora

// A message box with the text; returns the button pressed.
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// A message box with string nIDPrompt of the module chain; an unknown number shows an empty box.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));

// Shows the wait cursor for the object's lifetime.
class CWaitCursor {
public:
    CWaitCursor() { pelmora::AfxGetUiBackend().BeginWaitCursor(); }
    ~CWaitCursor() { pelmora::AfxGetUiBackend().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() {}
};
