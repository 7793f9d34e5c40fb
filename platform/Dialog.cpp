/*
 * Builds dialogs from templates, moves data between them and their controls, and records how they
 * end. DoModal hands the dialog to the UI backend, while AfxCreateDialog makes the windows and
 * AfxDestroyDialog removes them. OK and Cancel arrive through the message map and lead to
 * EndDialog. The template id ties these together: without a template for it, no dialog is run or
 * created.
 */
#include "platform/Dialog.h"

#include "platform/Module.h"
#include "platform/UiBackend.h"
#include "platform/WndState.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, CDialog::OnOK)
ON_COMMAND(IDCANCEL, CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate) {
    m_pParentWnd = pParentWnd;
}

int CDialog::DoModal() {
    // Clears what an earlier run left, so the same object can be run again.
    m_bEnded = FALSE;
    m_nModalResult = -1;
    if (!pelmora::AfxFindDialogTemplate(m_nIDTemplate))
        return -1;
    return pelmora::AfxGetUiBackend().RunModalDialog(*this);
}

// TRUE lets AfxCreateDialog choose the first focus; an override that sets the focus itself returns
// FALSE.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// Destroys nothing: it leaves a result and a flag for the code that runs the dialog, so the
// controls can still be read afterwards.
void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = TRUE;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx{bSaveAndValidate, this};
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::MapDialogRect(LPRECT lpRect) const {
    if (const pelmora::DialogTemplate* p = pelmora::AfxFindDialogTemplate(m_nIDTemplate))
        pelmora::AfxMapDialogRect(*lpRect, pelmora::AfxGetUiBackend().DialogBaseUnits(*p));
    else
        pelmora::AfxMapDialogRect(*lpRect);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // Each UpdateData runs the exchange again, so a control attached the first time is passed over
    // later.
    if (rControl.m_hWnd || !pDX || !pDX->m_pDlgWnd)
        return;
    rControl.SubclassDlgItem(UINT(nIDC), pDX->m_pDlgWnd);
}

namespace pelmora {

void AfxMapDialogRect(RECT& rc) {
    AfxMapDialogRect(rc, CSize(kDialogBaseUnitX, kDialogBaseUnitY));
}

// Horizontal units are quarters of the base width, vertical ones eighths of the base height. With
// a base of 6 by 13, x 50 becomes 75 and y 14 becomes 23, as MulDiv rounds 22.75.
void AfxMapDialogRect(RECT& rc, CSize baseUnits) {
    rc.left = MulDiv(rc.left, baseUnits.cx, 4);
    rc.right = MulDiv(rc.right, baseUnits.cx, 4);
    rc.top = MulDiv(rc.top, baseUnits.cy, 8);
    rc.bottom = MulDiv(rc.bottom, baseUnits.cy, 8);
}

BOOL AfxCreateDialog(CDialog& dlg) {
    const DialogTemplate* pTemplate = AfxFindDialogTemplate(dlg.GetTemplateID());
    if (!pTemplate)
        return FALSE;
    if (dlg.m_hWnd)
        dlg.DestroyWindow();
    // Read before the new windows exist, since later steps can move the focus.
    HWND hFocusBefore = AfxGetFocusWindow();

    // The client area has the template's size at a fixed place on the screen; the frame and
    // the caption lie outside it.
    UiBackend& ui = AfxGetUiBackend();
    const CSize baseUnits = ui.DialogBaseUnits(*pTemplate);
    RECT rcClient = {0, 0, pTemplate->cx, pTemplate->cy};
    AfxMapDialogRect(rcClient, baseUnits);
    HWND hDlg = AfxCreateWindow("#32770", pTemplate->strCaption, pTemplate->dwStyle,
                                pTemplate->dwExStyle, rcClient, nullptr, 0);
    WndState* st = AfxWndState(hDlg);
    st->hFocusBefore = hFocusBefore;
    CSize sz = AfxClientSize(*st);
    // The window was created with the client size as its outer size. If 300 leaves a client width
    // of 294, dx is 6 and is added back below.
    int dx = int(rcClient.right) - sz.cx, dy = int(rcClient.bottom) - sz.cy;
    CPoint org = AfxClientOrigin(*st);
    int nLeft = kDialogClientLeft - (org.x - st->rcWindow.left);
    int nTop = kDialogClientTop - (org.y - st->rcWindow.top);
    st->rcWindow =
        CRect(nLeft, nTop, nLeft + int(rcClient.right) + dx, nTop + int(rcClient.bottom) + dy);
    // Attached before the children are made, so that WM_MEASUREITEM below can reach the dialog
    // object's handlers.
    dlg.Attach(hDlg);

    const int nItemHeight = ui.ListItemHeight(*pTemplate);
    const int nComboHeight = ui.ComboHeight(*pTemplate);
    for (const DialogItem& item : pTemplate->items) {
        RECT rc = {item.x, item.y, item.x + item.cx, item.y + item.cy};
        AfxMapDialogRect(rc, baseUnits);
        HWND h = AfxCreateWindow(item.strClass, item.strText, item.dwStyle, item.dwExStyle, rc,
                                 hDlg, item.nID);
        WndState& c = *AfxWndState(h);
        if (c.kind == WndKind::ComboBox)
            c.rcWindow.bottom = c.rcWindow.top + nComboHeight;
        if (c.kind == WndKind::ListBox) {
            c.nItemHeight = nItemHeight;
            // The parent may give an owner-drawn list's rows another height; the list's own
            // object is not attached yet, so the dialog answers or nobody does.
            if (c.dwStyle & LBS_OWNERDRAWFIXED) {
                MEASUREITEMSTRUCT mis{ODT_LISTBOX, UINT(item.nID), 0, 0, UINT(nItemHeight), 0};
                AfxSendMessage(hDlg, WM_MEASUREITEM, WPARAM(item.nID),
                               reinterpret_cast<LPARAM>(&mis));
                // Heights from 1 to 255 are accepted; otherwise the backend's height stays.
                if (mis.itemHeight > 0 && mis.itemHeight < 256)
                    c.nItemHeight = int(mis.itemHeight);
            }
        }
    }
    // Sent before OnInitDialog, so its code finds the template's initial rows already there.
    for (const DialogInit& init : pTemplate->init)
        AfxSendMessage(AfxFindChild(hDlg, init.nID), init.nMessage, 0,
                       reinterpret_cast<LPARAM>(init.strText.GetString()));

    // The handle is tested again because OnInitDialog may have destroyed the window.
    if (dlg.OnInitDialog() && dlg.m_hWnd) {
        for (HWND hChild : AfxChildWindows(dlg.m_hWnd)) {
            const WndState& c = *AfxWndState(hChild);
            // The first child that is a visible, enabled tab stop gets the focus; if there is
            // none, the focus is left alone.
            if ((c.dwStyle & WS_TABSTOP) && (c.dwStyle & WS_VISIBLE) &&
                !(c.dwStyle & WS_DISABLED)) {
                AfxSetFocusWindow(hChild);
                break;
            }
        }
    }
    return TRUE;
}

void AfxDestroyDialog(CDialog& dlg) {
    if (!dlg.m_hWnd)
        return;
    // Fetched before DestroyWindow, because it is stored in the state of the window about to go.
    HWND hFocusBefore = AfxWndState(dlg.m_hWnd)->hFocusBefore;
    dlg.DestroyWindow();
    // The focus goes back where it was before the dialog, if that window is still there.
    if (AfxIsWindow(hFocusBefore))
        AfxSetFocusWindow(hFocusBefore);
}

} // namespace pelmora
