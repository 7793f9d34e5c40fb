// The state behind a window handle: what the framework keeps of a window and what the
// backends build, drive and show. A window owns its children and, when asked for a CWnd of a
// window that has no object attached, a wrapper object of its kind.
#pragma once

#include "platform/Wnd.h"

#include <memory>
#include <vector>

namespace pelmora {

enum class WndKind { Dialog, Button, Edit, Static, ListBox, ComboBox, ListView, Other };

struct ListItem {
    CString strText;    // empty in an owner-drawn list without LBS_HASSTRINGS
    ULONG_PTR data = 0; // the item data
};

// Told about changes of a top-level window and its children, for a backend that shows them.
class WndObserver {
public:
    virtual ~WndObserver() = default;
    // Text, styles, enabled or visible state, rectangle or contents changed.
    virtual void WindowChanged(HWND) {}
    // A part of the client area (client coordinates) became invalid.
    virtual void WindowInvalidated(HWND, const RECT&, BOOL /*bErase*/) {}
    // UpdateWindow: paint what is invalid now.
    virtual void WindowUpdate(HWND) {}
    // The top-level window, with its children, is about to go.
    virtual void WindowDestroyed(HWND) {}
    // The keyboard focus moved to this window (nullptr: it left the top-level window).
    virtual void FocusChanged(HWND) {}
};

struct WndState {
    WndKind kind = WndKind::Other;
    CString strClass;
    int nID = 0;
    CString strText;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    CRect rcWindow; // in the parent's client coordinates; screen for top level
    WndState* pParent = nullptr;
    std::vector<std::unique_ptr<WndState>> children;
    CWnd* pObject = nullptr;        // the attached object
    std::unique_ptr<CWnd> pWrapper; // made by CWnd::FromHandle when no object is attached

    // List box and combo box contents.
    std::vector<ListItem> items;
    int nCurSel = -1;
    int nTopIndex = 0;
    int nDropHeight = 0;               // a combo box's dropped list, in pixels
    int nItemHeight = kListItemHeight; // a list box's rows, in pixels
    // Buttons.
    UINT nCheck = BST_UNCHECKED;

    // The part of the client area to repaint.
    bool bUpdate = false;
    bool bErase = false;
    CRect rcUpdate;

    WndObserver* pObserver = nullptr; // top-level windows only
    HWND hFocusBefore = nullptr;      // a dialog's: where the focus was when it was made

    WndState();
    ~WndState();
    WndState(const WndState&) = delete;
    WndState& operator=(const WndState&) = delete;
};

inline HWND AfxHandle(WndState* p) {
    return reinterpret_cast<HWND>(p);
}
inline WndState* AfxWndState(HWND h) {
    return reinterpret_cast<WndState*>(h);
}

// The kind of a window class name ("Button", "ListBox", ... as in the templates; "#32770"
// for a dialog), compared without case.
WndKind AfxWindowKind(const CString& strClass);

// Creates a window with its rectangle in pixels in the parent's client coordinates. A child
// (hParent not null) is owned by its parent; a top-level window by the caller, who destroys
// it with AfxDestroyWindow (or DestroyWindow of the object attached to it).
HWND AfxCreateWindow(const CString& strClass, const CString& strText, DWORD dwStyle,
                     DWORD dwExStyle, const RECT& rc, HWND hParent, int nID);
// Destroys the window and its children: attached objects lose their window, wrappers go, and
// the focus leaves when it was inside.
void AfxDestroyWindow(HWND hWnd);

// Whether the handle is of a window that exists now.
bool AfxIsWindow(HWND hWnd);

// The first child with the id; nullptr when none.
HWND AfxFindChild(HWND hParent, int nID);
std::vector<HWND> AfxChildWindows(HWND hParent);
HWND AfxTopLevel(HWND hWnd);

// The width of the window's border on each side: 1 for WS_BORDER, WS_EX_STATICEDGE or
// SS_SUNKEN, 2 for WS_EX_CLIENTEDGE (added together when several are given).
int AfxBorderWidth(const WndState& st);
// Whether a list box's vertical scroll bar shows now.
bool AfxHasVScroll(const WndState& st);
// The client area's width and height.
CSize AfxClientSize(const WndState& st);
// The screen position of the client area's origin.
CPoint AfxClientOrigin(const WndState& st);
// Rows of a list box that fit its client area completely (at least 1).
int AfxVisibleRows(const WndState& st);

// The observer of a top-level window; returns the previous one.
WndObserver* AfxSetWndObserver(HWND hTopLevel, WndObserver* pObserver);
// Tells the top-level window's observer that the window changed.
void AfxNotifyChanged(WndState& st);

// The window with the keyboard focus; nullptr when none. Setting it sends WM_KILLFOCUS to the
// window that loses it and WM_SETFOCUS to the one that gets it.
HWND AfxGetFocusWindow();
void AfxSetFocusWindow(HWND hWnd);

// What the window's class does with a message (CWnd::DefWindowProc): list boxes, combo
// boxes, buttons and the texts of every window; WM_CLOSE of a dialog becomes IDCANCEL.
LRESULT AfxClassWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// The control procedures (ControlProcs.cpp) behind AfxClassWindowProc: list boxes, combo boxes
// and buttons. Unknown messages give 0.
LRESULT AfxListBoxProc(WndState& st, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT AfxComboBoxProc(WndState& st, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT AfxButtonProc(WndState& st, UINT nMsg, WPARAM wParam, LPARAM lParam);
// A new wrapper object for a window of the kind that has no object attached.
std::unique_ptr<CWnd> AfxNewWrapper(WndKind kind);

// Painting of owner-drawn controls through a device context the caller provides. A list
// paints its rows from the top index down, as far as the client area reaches; an empty list
// with the focus gets one focus request with item id UINT(-1). Each row is a WM_DRAWITEM to
// the list's parent, whose object reflects it to the list's DrawItem.
void AfxPaintListBox(HWND hList, CDC& dc);
// One row with the state bits the list gives it (ODS_SELECTED for the selection, ODS_FOCUS
// for the focused list's current row, ODS_DISABLED for a disabled list).
void AfxDrawListItem(HWND hList, CDC& dc, int nIndex, UINT nAction = ODA_DRAWENTIRE);
UINT AfxListItemState(HWND hList, int nIndex);
// An owner-drawn button's WM_DRAWITEM over its client rectangle.
void AfxPaintButton(HWND hButton, CDC& dc);

} // namespace pelmora
