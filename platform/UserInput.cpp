#include "platform/UserInput.h"

#include "platform/Dialog.h"
#include "platform/WndState.h"

namespace pelmora {
namespace {

// A control's notification to its dialog.
void Notify(HWND hCtl, UINT nCode) {
    const WndState& st = *AfxWndState(hCtl);
    if (st.pParent)
        AfxSendMessage(AfxHandle(st.pParent), WM_COMMAND, MAKEWPARAM(WORD(st.nID), WORD(nCode)),
                       reinterpret_cast<LPARAM>(hCtl));
}

bool ListNotifies(HWND hList) {
    return (AfxWndState(hList)->dwStyle & LBS_NOTIFY) != 0;
}

} // namespace

void AfxUserClick(HWND hButton) {
    AfxSetFocusWindow(hButton);
    AfxSendMessage(hButton, BM_CLICK);
}

void AfxUserType(HWND hEdit, const CString& text) {
    AfxSetFocusWindow(hEdit);
    CWnd::FromHandle(hEdit)->SetWindowText(text);
    Notify(hEdit, EN_CHANGE);
}

void AfxUserPick(HWND hCombo, int nIndex) {
    AfxSetFocusWindow(hCombo);
    AfxSendMessage(hCombo, CB_SETCURSEL, WPARAM(nIndex));
    Notify(hCombo, CBN_SELCHANGE);
}

BOOL AfxUserSelectRow(HWND hList, int nRow) {
    AfxSetFocusWindow(hList);
    if (AfxSendMessage(hList, LB_SETCURSEL, WPARAM(nRow)) == LB_ERR)
        return FALSE;
    if (ListNotifies(hList))
        Notify(hList, LBN_SELCHANGE);
    return TRUE;
}

void AfxUserDoubleClickRow(HWND hList, int nRow) {
    AfxUserSelectRow(hList, nRow);
    if (!AfxIsWindow(hList) || !ListNotifies(hList))
        return;
    const WndState& st = *AfxWndState(hList);
    if (auto* pDialog = dynamic_cast<CDialog*>(st.pParent ? st.pParent->pObject : nullptr))
        if (pDialog->IsEnded())
            return;
    Notify(hList, LBN_DBLCLK);
}

void AfxUserCancel(HWND hDialog) {
    AfxSendMessage(hDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(AfxFindChild(hDialog, IDCANCEL)));
}

void AfxUserClose(HWND hDialog) {
    AfxSendMessage(hDialog, WM_CLOSE);
}

} // namespace pelmora
