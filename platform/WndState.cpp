/*
 * Keeps the windows behind the handles as a tree of WndState records in which a parent owns its
 * children. It creates and destroys them, works out borders, client areas and scroll bars from
 * styles and system metrics, and moves the one process-wide focus. Messages that an object leaves
 * unhandled arrive at AfxClassWindowProc, which answers the common ones and passes the rest to the
 * procedure for the control's kind. Painting a list or button sends WM_DRAWITEM to the parent,
 * whose CWnd reflects it to the control unless its message map takes it.
 */
#include "platform/WndState.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

namespace pelmora {
namespace {

// Null when no window has the focus. Destroying the focused window or one of its ancestors resets
// it, so it does not outlive its window.
HWND g_hFocus = nullptr;

// Every window that exists, so that a stale handle can be recognised.
std::set<const WndState*>& Live() {
    // Never destroyed, so a window that goes away during static teardown can still remove itself.
    static auto* p = new std::set<const WndState*>;
    return *p;
}

// A window counts as its own descendant, which lets AfxDestroyWindow cover the focused window and
// its ancestors with one test.
bool IsDescendant(WndState* p, WndState* ancestor) {
    for (; p; p = p->pParent)
        if (p == ancestor)
            return true;
    return false;
}

// Left, top, right and bottom widths between the window's outer edge and its client area.
CRect Insets(const WndState& st) {
    if (st.kind == WndKind::Dialog) {
        int f = (st.dwStyle & DS_MODALFRAME) ? GetSystemMetrics(SM_CXDLGFRAME)
                : (st.dwStyle & WS_BORDER)   ? GetSystemMetrics(SM_CXBORDER)
                                             : 0;
        // WS_CAPTION is made of several bits, one of them WS_BORDER, so the whole mask is
        // compared; a plain border does not count as a caption.
        int cap = ((st.dwStyle & WS_CAPTION) == WS_CAPTION) ? GetSystemMetrics(SM_CYCAPTION) : 0;
        // The caption adds to the top only: a frame of 3 with a caption of 20 gives insets 3, 23,
        // 3, 3.
        return CRect(f, f + cap, f, f);
    }
    int b = AfxBorderWidth(st);
    CRect rc(b, b, b, b);
    if (AfxHasVScroll(st))
        rc.right += GetSystemMetrics(SM_CXVSCROLL);
    return rc;
}

// Must not go through Insets or AfxClientSize: they ask AfxHasVScroll, which for a list box calls
// this function, and the calls would never end.
int ClientHeight(const WndState& st) {
    int b = AfxBorderWidth(st);
    return std::max(0, int(st.rcWindow.Height()) - 2 * b);
}

// Copies the text into a caller's buffer of nMax bytes with its NUL; the bytes copied.
LRESULT CopyText(const CString& s, WPARAM nMax, LPARAM lParam) {
    char* p = reinterpret_cast<char*>(lParam);
    // A size of 0 has to leave here, since subtracting 1 from it below would wrap to a huge count.
    if (!p || nMax == 0)
        return 0;
    // Longer text is cut to keep the NUL: "Hello" into 4 bytes stores "Hel" and returns 3.
    size_t n = std::min(size_t(s.GetLength()), size_t(nMax) - 1);
    std::memcpy(p, s.GetString(), n);
    p[n] = '\0';
    return LRESULT(n);
}

} // namespace

WndState::WndState() {
    Live().insert(this);
}

bool AfxIsWindow(HWND hWnd) {
    return hWnd && Live().count(AfxWndState(hWnd)) != 0;
}

WndState::~WndState() {
    Live().erase(this);
    if (g_hFocus == AfxHandle(this))
        g_hFocus = nullptr;
    // Children go first, while this window's own object and wrapper are still linked.
    children.clear();
    // The attached object is not owned and lives on; it only loses its handle.
    if (pObject)
        pObject->m_hWnd = nullptr;
    if (pWrapper) {
        // Cleared before the reset so that the wrapper's destructor returns at once instead of
        // working on a state that is being destroyed.
        pWrapper->m_hWnd = nullptr;
        pWrapper.reset();
    }
}

WndKind AfxWindowKind(const CString& strClass) {
    struct Name {
        const char* psz;
        WndKind kind;
    };
    static const Name names[] = {
        {"#32770", WndKind::Dialog},      {WC_BUTTON, WndKind::Button},
        {WC_EDIT, WndKind::Edit},         {WC_STATIC, WndKind::Static},
        {WC_LISTBOX, WndKind::ListBox},   {WC_COMBOBOX, WndKind::ComboBox},
        {WC_LISTVIEW, WndKind::ListView},
    };
    for (const Name& name : names)
        if (strClass.CompareNoCase(name.psz) == 0)
            return name.kind;
    return WndKind::Other;
}

HWND AfxCreateWindow(const CString& strClass, const CString& strText, DWORD dwStyle,
                     DWORD dwExStyle, const RECT& rc, HWND hParent, int nID) {
    auto st = std::make_unique<WndState>();
    st->kind = AfxWindowKind(strClass);
    st->strClass = strClass;
    st->strText = strText;
    st->dwStyle = dwStyle;
    st->dwExStyle = dwExStyle;
    st->rcWindow = rc;
    st->nID = nID;
    if (st->kind == WndKind::ComboBox) {
        // A drop-down's window is its closed field; the template's height is its list's.
        st->nDropHeight = st->rcWindow.Height();
        st->rcWindow.bottom = st->rcWindow.top + kComboHeight;
    }
    WndState* p = st.get();
    if (hParent) {
        WndState* parent = AfxWndState(hParent);
        p->pParent = parent;
        parent->children.push_back(std::move(st));
    } else {
        // A top-level window has no owner in the tree; AfxDestroyWindow deletes it later.
        st.release();
    }
    return AfxHandle(p);
}

void AfxDestroyWindow(HWND hWnd) {
    if (!hWnd)
        return;
    WndState* st = AfxWndState(hWnd);
    // The observer and then the WM_DESTROY handler run while the window is still whole and linked
    // to its parent. Only the window named gets the message and the notice; its children are
    // removed with it silently.
    if (HWND hTop = AfxTopLevel(hWnd); AfxWndState(hTop)->pObserver)
        AfxWndState(hTop)->pObserver->WindowDestroyed(hWnd);
    // The focus is dropped without WM_KILLFOCUS, and before WM_DESTROY, so the handler no longer
    // sees it inside the dying tree.
    if (g_hFocus && IsDescendant(AfxWndState(g_hFocus), st))
        g_hFocus = nullptr;
    AfxSendMessage(hWnd, WM_DESTROY);
    if (WndState* parent = st->pParent) {
        auto& v = parent->children;
        auto it = std::find_if(v.begin(), v.end(), [st](const auto& c) { return c.get() == st; });
        if (it != v.end()) {
            // Taken out of the list before it is destroyed, so the parent's children are
            // consistent while the destructors run.
            std::unique_ptr<WndState> gone = std::move(*it);
            v.erase(it);
        }
    } else {
        delete st;
    }
}

HWND AfxFindChild(HWND hParent, int nID) {
    if (!hParent)
        return nullptr;
    // Searches direct children only; when ids repeat, the one created first wins.
    for (const auto& c : AfxWndState(hParent)->children)
        if (c->nID == nID)
            return AfxHandle(c.get());
    return nullptr;
}

std::vector<HWND> AfxChildWindows(HWND hParent) {
    std::vector<HWND> v;
    if (hParent)
        for (const auto& c : AfxWndState(hParent)->children)
            v.push_back(AfxHandle(c.get()));
    return v;
}

HWND AfxTopLevel(HWND hWnd) {
    WndState* st = AfxWndState(hWnd);
    while (st && st->pParent)
        st = st->pParent;
    return AfxHandle(st);
}

// The width of one side, used for all four. The styles add up, but a static edge and SS_SUNKEN
// count once between them.
int AfxBorderWidth(const WndState& st) {
    int b = 0;
    if (st.dwStyle & WS_BORDER)
        b += GetSystemMetrics(SM_CXBORDER);
    if (st.dwExStyle & WS_EX_CLIENTEDGE)
        b += GetSystemMetrics(SM_CXEDGE);
    if (st.dwExStyle & WS_EX_STATICEDGE)
        b += GetSystemMetrics(SM_CXBORDER);
    else if (st.kind == WndKind::Static && (st.dwStyle & SS_SUNKEN))
        b += GetSystemMetrics(SM_CXBORDER);
    return b;
}

bool AfxHasVScroll(const WndState& st) {
    if (!(st.dwStyle & WS_VSCROLL))
        return false;
    switch (st.kind) {
    case WndKind::ComboBox: // the scroll bar of its dropped list
    case WndKind::Dialog:
        return false;
    case WndKind::ListBox:
        if (st.dwStyle & LBS_DISABLENOSCROLL)
            return true;
        // A bar appears only when the rows do not fit: 10 rows of 16 need 160, so a client height
        // of 150 shows it and 160 does not. The 64-bit product keeps long lists from overflowing.
        return std::int64_t(st.items.size()) * st.nItemHeight > ClientHeight(st);
    default:
        return true;
    }
}

CSize AfxClientSize(const WndState& st) {
    CRect in = Insets(st);
    // Clamped at 0, so a window 2 wide with borders of 2 has client width 0 and not -2.
    return CSize(std::max(0, int(st.rcWindow.Width() - in.left - in.right)),
                 std::max(0, int(st.rcWindow.Height() - in.top - in.bottom)));
}

CPoint AfxClientOrigin(const WndState& st) {
    CRect in = Insets(st);
    CPoint org(st.rcWindow.left + in.left, st.rcWindow.top + in.top);
    // Each level is relative to its parent's client area; the recursion ends at the top-level
    // window, whose rectangle is in screen coordinates.
    if (st.pParent)
        org = org + AfxClientOrigin(*st.pParent);
    return org;
}

int AfxVisibleRows(const WndState& st) {
    // Counts whole rows: a height of 50 with rows of 16 gives 3. Both limits of 1 matter, the
    // inner one against division by zero.
    return std::max(1, ClientHeight(st) / std::max(1, st.nItemHeight));
}

WndObserver* AfxSetWndObserver(HWND hTopLevel, WndObserver* pObserver) {
    if (!hTopLevel)
        return nullptr;
    WndState* st = AfxWndState(hTopLevel);
    WndObserver* pOld = st->pObserver;
    // Notices look for the observer on the root window only, so one set on a child would not be
    // called.
    st->pObserver = pObserver;
    return pOld;
}

void AfxNotifyChanged(WndState& st) {
    WndState* top = AfxWndState(AfxTopLevel(AfxHandle(&st)));
    if (top->pObserver)
        top->pObserver->WindowChanged(AfxHandle(&st));
}

HWND AfxGetFocusWindow() {
    return g_hFocus;
}

void AfxSetFocusWindow(HWND hWnd) {
    if (hWnd == g_hFocus)
        return;
    HWND hOld = g_hFocus;
    // Set before any callback, so observers and handlers already see the new focus.
    g_hFocus = hWnd;
    // The backends that show the windows follow the focus: the new window's, and the old
    // one's when the focus leaves its top-level window.
    auto observer = [](HWND h) {
        WndState* top = h ? AfxWndState(AfxTopLevel(h)) : nullptr;
        return top ? top->pObserver : nullptr;
    };
    if (WndObserver* p = observer(hWnd))
        p->FocusChanged(hWnd);
    // An observer that serves both windows has just been told of the new focus and must not then
    // hear that there is none.
    if (WndObserver* p = observer(hOld); p && p != observer(hWnd))
        p->FocusChanged(nullptr);
    if (hOld) {
        AfxSendMessage(hOld, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd));
        CWnd::FromHandle(hOld)->Invalidate();
    }
    // The WM_KILLFOCUS handler may have moved the focus again; that nested call has sent its own
    // messages, so this window gets no WM_SETFOCUS.
    if (hWnd && g_hFocus == hWnd) {
        AfxSendMessage(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(hOld));
        CWnd::FromHandle(hWnd)->Invalidate();
    }
}

LRESULT AfxClassWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd)
        return 0;
    WndState& st = *AfxWndState(hWnd);
    switch (nMsg) {
    case WM_SETTEXT:
        st.strText = reinterpret_cast<const char*>(lParam);
        AfxNotifyChanged(st);
        CWnd::FromHandle(hWnd)->Invalidate();
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        // A drop-down list shows its selected item.
        CString s = st.strText;
        // The text comes from the selection and not from strText; with nothing selected it is
        // empty.
        if (st.kind == WndKind::ComboBox)
            s = st.nCurSel >= 0 ? st.items[size_t(st.nCurSel)].strText : CString();
        return nMsg == WM_GETTEXT ? CopyText(s, wParam, lParam) : s.GetLength();
    }
    case WM_CLOSE:
        if (st.kind == WndKind::Dialog) {
            // Closing only sends the Cancel command, even if the dialog has no such button, and
            // destroys nothing itself.
            AfxSendMessage(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(AfxFindChild(hWnd, IDCANCEL)));
        }
        return 0;
    default:
        break;
    }
    switch (st.kind) {
    case WndKind::ListBox:
        return AfxListBoxProc(st, nMsg, wParam, lParam);
    case WndKind::ComboBox:
        return AfxComboBoxProc(st, nMsg, wParam, lParam);
    case WndKind::Button:
        return AfxButtonProc(st, nMsg, wParam, lParam);
    default:
        return 0;
    }
}

UINT AfxListItemState(HWND hList, int nIndex) {
    if (!hList)
        return 0;
    const WndState& st = *AfxWndState(hList);
    UINT nState = 0;
    // Without the first test, index -1 of an empty list would match a selection of -1 and look
    // selected.
    if (nIndex >= 0 && nIndex == st.nCurSel)
        nState |= ODS_SELECTED;
    // The current row of a single-selection list is its selection, else the first row.
    int nCaret = st.nCurSel >= 0 ? st.nCurSel : (st.items.empty() ? -1 : 0);
    if (g_hFocus == hList && nIndex == nCaret)
        nState |= ODS_FOCUS;
    if (st.dwStyle & WS_DISABLED)
        nState |= ODS_DISABLED;
    return nState;
}

void AfxDrawListItem(HWND hList, CDC& dc, int nIndex, UINT nAction) {
    if (!hList)
        return;
    WndState& st = *AfxWndState(hList);
    // Index -1 is allowed for the focus of an empty list. Without a parent there is nobody to send
    // the request to.
    if (nIndex >= int(st.items.size()) || nIndex < -1 || !st.pParent)
        return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = UINT(st.nID);
    dis.itemID = UINT(nIndex);
    dis.itemAction = nAction;
    dis.itemState = AfxListItemState(hList, nIndex);
    dis.hwndItem = hList;
    dis.hDC = dc.GetSafeHdc();
    CSize sz = AfxClientSize(st);
    // Rows count from the top index: item 5 with top index 3 and height 16 is row 2, from 32 to
    // 48.
    int nRow = nIndex < 0 ? 0 : nIndex - st.nTopIndex;
    dis.rcItem = CRect(0, nRow * st.nItemHeight, sz.cx, (nRow + 1) * st.nItemHeight);
    dis.itemData = nIndex >= 0 ? st.items[size_t(nIndex)].data : 0;
    AfxSendMessage(AfxHandle(st.pParent), WM_DRAWITEM, WPARAM(st.nID),
                   reinterpret_cast<LPARAM>(&dis));
}

void AfxPaintListBox(HWND hList, CDC& dc) {
    if (!hList)
        return;
    WndState& st = *AfxWndState(hList);
    if (st.items.empty()) {
        if (g_hFocus == hList)
            AfxDrawListItem(hList, dc, -1, ODA_FOCUS);
        return;
    }
    CSize sz = AfxClientSize(st);
    // Rounded up to include a partly visible last row: height 50 with rows of 16 gives 65 / 16 =
    // 4, so top index 2 paints items 2 to 5, if the list has that many.
    int nEnd = std::min(int(st.items.size()), st.nTopIndex + (int(sz.cy) + st.nItemHeight - 1) /
                                                                 std::max(1, st.nItemHeight));
    for (int i = st.nTopIndex; i < nEnd; ++i)
        AfxDrawListItem(hList, dc, i, ODA_DRAWENTIRE);
}

void AfxPaintButton(HWND hButton, CDC& dc) {
    if (!hButton)
        return;
    WndState& st = *AfxWndState(hButton);
    if (!st.pParent)
        return;
    // Zeroed first, because the state bits below are added one by one and itemID and itemData are
    // left at 0.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(st.nID);
    dis.itemAction = ODA_DRAWENTIRE;
    if (g_hFocus == hButton)
        dis.itemState |= ODS_FOCUS;
    if (st.dwStyle & WS_DISABLED)
        dis.itemState |= ODS_DISABLED;
    if (st.nCheck == BST_CHECKED)
        dis.itemState |= ODS_CHECKED;
    dis.hwndItem = hButton;
    dis.hDC = dc.GetSafeHdc();
    CSize sz = AfxClientSize(st);
    dis.rcItem = CRect(0, 0, sz.cx, sz.cy);
    AfxSendMessage(AfxHandle(st.pParent), WM_DRAWITEM, WPARAM(st.nID),
                   reinterpret_cast<LPARAM>(&dis));
}

} // namespace pelmora
