/*
 * Implements window objects as thin handles over the WndState behind an HWND: getters read that
 * state, while setters change it and then tell the top-level window's observer or mark an area for
 * repaint. A message sent to a handle goes through FromHandle to an object, whose WindowProc tries
 * OnWndMsg and falls back to DefWindowProc and the window class's procedure. Object and state
 * point at each other, so attaching, detaching and destruction must keep both links in step. An
 * object without a window is allowed: SendMessage then returns 0 and the state setters do nothing.
 */
#include "platform/Wnd.h"

#include "platform/WndState.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace pelmora {

LRESULT AfxCallWindowProc(CWnd* pWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return pWnd ? pWnd->WindowProc(nMsg, wParam, lParam) : 0;
}

LRESULT AfxSendMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return hWnd ? AfxCallWindowProc(CWnd::FromHandle(hWnd), nMsg, wParam, lParam) : 0;
}

} // namespace pelmora

using pelmora::WndState;

CWnd::~CWnd() {
    if (!m_hWnd)
        return;
    WndState* st = State();
    if (st->pWrapper.get() == this)
        return; // the window is taking its wrapper down
    // An attached object takes a top-level window down with it, and the state's destructor clears
    // m_hWnd. A child window belongs to its parent and stays, so only its pointer to this object
    // is cleared. The derived parts are already gone here, so WM_DESTROY reaches CWnd's own
    // WindowProc and not an override.
    if (st->pObject == this) {
        if (!st->pParent) {
            pelmora::AfxDestroyWindow(m_hWnd);
            return;
        }
        st->pObject = nullptr;
    }
    m_hWnd = nullptr;
}

WndState* CWnd::State() const {
    return pelmora::AfxWndState(m_hWnd);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    WndState* st = pelmora::AfxWndState(hWnd);
    if (st->pObject)
        return st->pObject;
    // The wrapper is made once and owned by the window, so repeated calls give the same pointer,
    // which is valid only as long as the window. An object attached later takes precedence over
    // it.
    if (!st->pWrapper) {
        st->pWrapper = pelmora::AfxNewWrapper(st->kind);
        st->pWrapper->m_hWnd = hWnd;
    }
    return st->pWrapper.get();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return hWnd ? pelmora::AfxWndState(hWnd)->pObject : nullptr;
}

BOOL CWnd::Attach(HWND hWnd) {
    if (!hWnd || m_hWnd)
        return FALSE;
    WndState* st = pelmora::AfxWndState(hWnd);
    if (st->pObject)
        return FALSE;
    // Both links are set before PreSubclassWindow runs, so an override can already use the window
    // through this object.
    st->pObject = this;
    m_hWnd = hWnd;
    PreSubclassWindow();
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    // A wrapper is not the attached object, so detaching it must leave pObject alone.
    if (h && State()->pObject == this)
        State()->pObject = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent)
        return FALSE;
    // A missing child gives a null handle, which Attach refuses.
    return Attach(pelmora::AfxFindChild(pParent->m_hWnd, int(nID)));
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    pelmora::AfxDestroyWindow(m_hWnd);
    return TRUE;
}

int CWnd::GetDlgCtrlID() const {
    return m_hWnd ? State()->nID : 0;
}

CWnd* CWnd::GetParent() const {
    if (!m_hWnd)
        return m_pParentWnd;
    WndState* st = State();
    // A top-level window has no parent state, so the parent given at construction answers, as it
    // does before the window exists.
    return st->pParent ? FromHandle(pelmora::AfxHandle(st->pParent)) : m_pParentWnd;
}

DWORD CWnd::GetStyle() const {
    return m_hWnd ? State()->dwStyle : 0;
}

DWORD CWnd::GetExStyle() const {
    return m_hWnd ? State()->dwExStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd) {
    if (!m_hWnd)
        return FALSE;
    WndState* st = State();
    // Bits are removed first and added second, so a bit in both masks ends up set: style 0x5 with
    // remove 0x1 and add 0x3 gives 0x7.
    DWORD dwNew = (st->dwStyle & ~dwRemove) | dwAdd;
    if (dwNew == st->dwStyle)
        return FALSE;
    st->dwStyle = dwNew;
    pelmora::AfxNotifyChanged(*st);
    return TRUE;
}

void CWnd::SetWindowText(LPCTSTR lpszString) {
    // Null becomes an empty string because the class procedure takes lParam as a C string.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return int(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, WPARAM(nMaxCount),
                                                    reinterpret_cast<LPARAM>(lpszStringBuf)));
}

void CWnd::GetWindowText(CString& rString) const {
    int n = GetWindowTextLength();
    // One byte more than the length leaves room for the NUL: "abc" needs a buffer of 4, and the
    // call then returns 3.
    std::vector<char> buf(size_t(n) + 1, '\0');
    n = GetWindowText(buf.data(), n + 1);
    rString = CString(buf.data(), n);
}

int CWnd::GetWindowTextLength() const {
    return int(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (!m_hWnd)
        return FALSE;
    WndState* st = State();
    BOOL bWasDisabled = (st->dwStyle & WS_DISABLED) ? TRUE : FALSE;
    if (bEnable)
        st->dwStyle &= ~WS_DISABLED;
    else
        st->dwStyle |= WS_DISABLED;
    // Both sides are 0 or 1. Enabling a disabled window compares 1 with 0 and counts as a change;
    // disabling it again compares 1 with 1, so neither observer nor repaint is triggered.
    if (bWasDisabled != !bEnable) {
        // A window that is disabled loses the focus.
        if (!bEnable && pelmora::AfxGetFocusWindow() == m_hWnd) {
            pelmora::AfxSetFocusWindow(nullptr);
        }
        pelmora::AfxNotifyChanged(*st);
        Invalidate();
    }
    return bWasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd && !(State()->dwStyle & WS_DISABLED);
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (!m_hWnd)
        return FALSE;
    WndState* st = State();
    BOOL bWasVisible = (st->dwStyle & WS_VISIBLE) ? TRUE : FALSE;
    if (nCmdShow == SW_HIDE)
        st->dwStyle &= ~WS_VISIBLE;
    else
        st->dwStyle |= WS_VISIBLE;
    if (bWasVisible != ((st->dwStyle & WS_VISIBLE) ? TRUE : FALSE))
        pelmora::AfxNotifyChanged(*st);
    return bWasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    // Visible only when the window and every parent are.
    for (WndState* st = State(); st; st = st->pParent)
        if (!(st->dwStyle & WS_VISIBLE))
            return FALSE;
    return m_hWnd ? TRUE : FALSE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (!m_hWnd)
        return;
    WndState* st = State();
    st->rcWindow = CRect(x, y, x + nWidth, y + nHeight);
    // The top index may have to come up when more rows now fit.
    if (st->kind == pelmora::WndKind::ListBox)
        SendMessage(LB_SETTOPINDEX, WPARAM(st->nTopIndex));
    pelmora::AfxNotifyChanged(*st);
    if (bRepaint)
        Invalidate();
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, bRepaint);
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    if (!m_hWnd) {
        *lpRect = CRect();
        return;
    }
    WndState* st = State();
    CRect rc = st->rcWindow;
    // The stored rectangle is relative to the parent's client area. A child at left 10 in a parent
    // whose client area starts at screen x 103 is reported at 113.
    if (st->pParent) {
        CPoint org = pelmora::AfxClientOrigin(*st->pParent);
        rc.OffsetRect(org.x, org.y);
    }
    *lpRect = rc;
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    if (!m_hWnd) {
        *lpRect = CRect();
        return;
    }
    CSize sz = pelmora::AfxClientSize(*State());
    *lpRect = CRect(0, 0, sz.cx, sz.cy);
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    if (!m_hWnd)
        return;
    CPoint org = pelmora::AfxClientOrigin(*State());
    lpPoint->x += org.x;
    lpPoint->y += org.y;
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    // Relies on RECT keeping left and top, and right and bottom, as adjacent pairs that can be
    // read as points. Both corners move by the same offset, so the size stays.
    ClientToScreen(reinterpret_cast<LPPOINT>(&lpRect->left));
    ClientToScreen(reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    if (!m_hWnd)
        return;
    CPoint org = pelmora::AfxClientOrigin(*State());
    lpPoint->x -= org.x;
    lpPoint->y -= org.y;
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    ScreenToClient(reinterpret_cast<LPPOINT>(&lpRect->left));
    ScreenToClient(reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    if (!m_hWnd)
        return;
    WndState* st = State();
    CSize sz = pelmora::AfxClientSize(*st);
    CRect rc = lpRect ? CRect(*lpRect) : CRect(0, 0, sz.cx, sz.cy);
    // The union below takes minima and maxima, which is only right when left is not beyond right
    // nor top beyond bottom.
    rc.NormalizeRect();
    // One bounding box is kept, not a list of areas: (0, 0, 10, 10) joined with (20, 20, 30, 30)
    // becomes (0, 0, 30, 30), including corners nobody invalidated.
    if (st->bUpdate) {
        CRect& u = st->rcUpdate;
        u.SetRect(std::min(u.left, rc.left), std::min(u.top, rc.top), std::max(u.right, rc.right),
                  std::max(u.bottom, rc.bottom));
    } else {
        st->rcUpdate = rc;
        st->bUpdate = true;
    }
    // Once an erase is requested it holds until UpdateWindow, even if later calls pass FALSE.
    st->bErase = st->bErase || bErase;
    // Only the root's observer is told, and it gets the rectangle of this call, not the
    // accumulated one.
    for (WndState* top = st; top; top = top->pParent)
        if (!top->pParent && top->pObserver)
            top->pObserver->WindowInvalidated(m_hWnd, rc, bErase);
}

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}

void CWnd::UpdateWindow() {
    if (!m_hWnd)
        return;
    WndState* st = State();
    if (!st->bUpdate)
        return;
    // The observer paints before the state is reset, so it can still read the update rectangle.
    if (HWND hTop = pelmora::AfxTopLevel(m_hWnd); pelmora::AfxWndState(hTop)->pObserver)
        pelmora::AfxWndState(hTop)->pObserver->WindowUpdate(m_hWnd);
    st->bUpdate = st->bErase = false;
    st->rcUpdate = CRect();
}

BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL) const {
    if (!m_hWnd || !State()->bUpdate) {
        if (lpRect)
            *lpRect = CRect();
        return FALSE;
    }
    if (lpRect)
        *lpRect = State()->rcUpdate;
    return TRUE;
}

CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(pelmora::AfxFindChild(m_hWnd, nID));
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
    if (CWnd* p = GetDlgItem(nID))
        p->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so that a missing child gives an empty string and length 0.
    rString.Empty();
    if (CWnd* p = GetDlgItem(nID))
        p->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    SendDlgItemMessage(nIDButton, BM_SETCHECK, WPARAM(nCheck));
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    return UINT(const_cast<CWnd*>(this)->SendDlgItemMessage(nIDButton, BM_GETCHECK));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Goes straight to this object's WindowProc without a handle lookup, unlike
    // SendDlgItemMessage, which reaches whichever object FromHandle finds.
    return m_hWnd ? WindowProc(message, wParam, lParam) : 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
    return pelmora::AfxSendMessage(pelmora::AfxFindChild(m_hWnd, nID), message, wParam, lParam);
}

CWnd* CWnd::SetFocus() {
    // The old focus has to be read before the change, since it is the return value.
    HWND hOld = pelmora::AfxGetFocusWindow();
    if (m_hWnd) {
        pelmora::AfxSetFocusWindow(m_hWnd);
    }
    return FromHandle(hOld);
}

CWnd* CWnd::GetFocus() {
    return FromHandle(pelmora::AfxGetFocusWindow());
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    if (OnWndMsg(message, wParam, lParam, &lResult))
        return lResult;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd ? pelmora::AfxClassWindowProc(m_hWnd, message, wParam, lParam) : 0;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Commands are settled here and never reach the ON_MESSAGE lookup. An unhandled one returns
    // FALSE, so WindowProc goes on to DefWindowProc.
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    // Only an entry with the (WPARAM, LPARAM) signature may be called this way, so others fall
    // through. A matching entry for an owner-draw message also wins over the reflection below.
    if (const AFX_MSGMAP_ENTRY* p = pelmora::AfxFindMessageEntry(GetMessageMap(), message, 0, 0);
        p && p->nSig == AfxSig_lwl) {
        AFX_PMSG_LWL pfn = pelmora::AfxLwlHandler(p->pfn);
        *pResult = (this->*pfn)(wParam, lParam);
        return TRUE;
    }
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: {
        // Reflected to the control the request names.
        UINT nCtlID = UINT(wParam);
        HWND hCtl = nullptr;
        if (message == WM_DRAWITEM && lParam)
            hCtl = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
        else if (message == WM_COMPAREITEM && lParam)
            hCtl = reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)->hwndItem;
        else if (message == WM_DELETEITEM && lParam)
            hCtl = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->hwndItem;
        // The handle in the request is preferred, because the id lookup stops at the first child
        // with that number. WM_MEASUREITEM carries no handle in its structure and is found by id.
        if (!hCtl)
            hCtl = pelmora::AfxFindChild(m_hWnd, int(nCtlID));
        if (CWnd* pCtl = FromHandle(hCtl))
            return pCtl->OnChildNotify(message, wParam, lParam, pResult);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    // The low word is the command id and the high word the notification code: 0x00010002 means id
    // 2 with code 1.
    return OnCmdMsg(LOWORD(wParam), int(HIWORD(wParam)));
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}
