// CWnd: a window object of the framework. The window itself (its text, rectangle, styles,
// enabled and visible states, id, parent, children and, for controls, their contents) is state
// that the framework keeps behind the HWND; a backend builds windows from a dialog template
// and drives them by sending messages. A CWnd is attached to one window at a time; messages
// sent to the window reach the attached object's WindowProc, which tries the message map and
// then DefWindowProc, where the window's own class (list box, button, ...) handles them.
#pragma once

#include "platform/CmdTarget.h"
#include "platform/DialogTemplate.h"
#include "platform/Gdi.h"
#include "platform/Rect.h"
#include "platform/String.h"
#include "platform/SysMetrics.h"
#include "platform/Types.h"

using LPPOINT = POINT*;

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C; // lParam: the text
inline constexpr UINT WM_GETTEXT = 0x000D; // wParam: buffer size with the NUL; lParam: buffer
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_DRAWITEM = 0x002B; // wParam: control id; lParam: LPDRAWITEMSTRUCT
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_COMPAREITEM = 0x0039; // wParam: control id; lParam: LPCOMPAREITEMSTRUCT
inline constexpr UINT WM_INITDIALOG = 0x0110;

// List-box messages (LB_ADDSTRING is with the templates).
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr LRESULT LB_OKAY = 0;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;

// Combo-box messages (CB_ADDSTRING is with the templates).
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr LRESULT CB_OKAY = 0;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr LRESULT CB_ERRSPACE = -2;

// Button messages and check states.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr UINT BST_INDETERMINATE = 2;

// More button kinds (the common ones are with the template styles).
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;

// Extended styles that give a control an edge.
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;

// Virtual keys of WM_VKEYTOITEM (low word of wParam; the high word is the list's caret row,
// lParam the list). A parent that acts on the key answers -2.
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_DELETE = 0x2E;

// ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// Owner draw.
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 1;
inline constexpr UINT ODA_SELECT = 2;
inline constexpr UINT ODA_FOCUS = 4;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;

// A request to paint one item of an owner-drawn control. itemID is UINT(-1) for the focus of an
// empty list.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// A request to order two items of a sorted owner-drawn list: negative when item 1 sorts before
// item 2, 0 when they sort the same, positive when after. A new item has the id UINT(-1).
struct COMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

struct DELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    ULONG_PTR itemData;
};
using LPDELETEITEMSTRUCT = DELETEITEMSTRUCT*;

class CWnd;

namespace pelmora {
struct WndState;
LRESULT AfxCallWindowProc(CWnd* pWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
} // namespace pelmora

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    // Detaches from its window; the object attached to a top-level window destroys it.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object attached to the window, else a wrapper of the window's kind (CListBox for a
    // list box, ...) that the window owns; nullptr for a null handle.
    static CWnd* FromHandle(HWND hWnd);
    // The attached object only; nullptr when none is attached.
    static CWnd* FromHandlePermanent(HWND hWnd);

    // Attaches the object to a window that has no object attached; FALSE otherwise.
    BOOL Attach(HWND hWnd);
    HWND Detach();
    // Attaches the object to the child nID of the parent; FALSE when there is none or it
    // already has an object.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Destroys the window and its children; attached objects stay, without a window.
    BOOL DestroyWindow();

    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd);

    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;

    // Returns TRUE when the window was disabled before.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    // Returns TRUE when the window was visible before.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;

    // Position and size in the parent's client coordinates (the screen's for a top-level window).
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    // The outer rectangle in screen coordinates.
    void GetWindowRect(LPRECT lpRect) const;
    // (0, 0, width, height) of the client area, inside borders and a showing scroll bar.
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;

    // Adds the rectangle (client coordinates; nullptr for the whole client area) to the part
    // to repaint.
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    // Repaints what is invalid now (the backend paints, if it shows the window) and validates it.
    void UpdateWindow();
    // The bounding rectangle of the part to repaint; FALSE when nothing is invalid.
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) const;

    // The child window nID: its attached object, else a wrapper owned by the window.
    CWnd* GetDlgItem(int nID) const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Gives the window the keyboard focus; returns the window that had it.
    CWnd* SetFocus();
    static CWnd* GetFocus();

protected:
    // The message map first (OnWndMsg), then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What the window's own class does with a message: a control handles its messages, a
    // dialog turns WM_CLOSE into IDCANCEL; anything else gives 0.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The map's handler for the message, if any: commands through OnCommand, owner-draw
    // requests reflected to the control they name, ON_MESSAGE entries. FALSE when unhandled.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // WM_COMMAND: OnCmdMsg with the id and the code of wParam.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A request that the parent reflects to the control (WM_DRAWITEM, WM_COMPAREITEM,
    // WM_MEASUREITEM, WM_DELETEITEM); FALSE when the control does not take it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called when the object is attached to a window that already exists.
    virtual void PreSubclassWindow() {}

    pelmora::WndState* State() const;

    // The parent given at construction, for a window that does not exist yet (a dialog).
    CWnd* m_pParentWnd = nullptr;

    friend LRESULT pelmora::AfxCallWindowProc(CWnd* pWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
};

namespace pelmora {

// Sends a message to a window: to its object's WindowProc (the attached one, else its
// wrapper). 0 for a null handle.
LRESULT AfxSendMessage(HWND hWnd, UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0);

} // namespace pelmora
