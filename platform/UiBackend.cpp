/*
 * Keeps the process's one UI backend and routes message boxes to it. A host's backend is used
 * while one is installed, else a console backend made on first use. The virtual defaults answer
 * with fixed metrics, so a backend overrides them only where it measures a real display.
 */
#include "platform/UiBackend.h"

#include "platform/SysMetrics.h"
#include "platform/headless/ConsoleBackend.h"

namespace pelmora {
namespace {

UiBackend* g_pBackend = nullptr;

UiBackend& Console() {
    // Never destroyed: boxes may still be shown while other statics are torn down.
    static ConsoleBackend* p = new ConsoleBackend;
    return *p;
}

} // namespace

UiBackend& AfxGetUiBackend() {
    return g_pBackend ? *g_pBackend : Console();
}

UiBackend* AfxSetUiBackend(UiBackend* pBackend) {
    // Read before the assignment, so the result is non-null even when nothing was installed: it is
    // then the console backend's address.
    UiBackend* pOld = &AfxGetUiBackend();
    g_pBackend = pBackend;
    return pOld;
}

int UiBackend::SystemMetric(int nIndex) {
    return AfxFixedSystemMetric(nIndex);
}

CSize UiBackend::DialogBaseUnits(const DialogTemplate&) {
    return CSize(kDialogBaseUnitX, kDialogBaseUnitY);
}

int UiBackend::ListItemHeight(const DialogTemplate&) {
    return kListItemHeight;
}

int UiBackend::ComboHeight(const DialogTemplate&) {
    return kComboHeight;
}

int AfxSafeAnswer(UINT nType) {
    switch (nType & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDCANCEL;
    }
}

} // namespace pelmora

int AfxMessageBox(const char* lpszText, UINT nType, UINT) {
    return pelmora::AfxGetUiBackend().MessageBox(CString(lpszText), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
    CString s;
    s.LoadString(nIDPrompt);
    return pelmora::AfxGetUiBackend().MessageBox(s, nType);
}
