/*
 * Turns member calls on the control classes into messages to their windows, and turns owner-draw
 * messages back into virtual calls. A call such as CListBox::AddString goes through Send to the
 * window, and the answer comes back as the member's result. Rows, selection and check live in the
 * state behind the window, so these classes keep no copy of them. In the other direction
 * OnChildNotify reads the structure behind lParam and calls DrawItem, CompareItem or a similar
 * member for a derived class to override.
 */
#include "platform/Controls.h"

#include "platform/ColorPicker.h"
#include "platform/WndState.h"

#include <vector>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace pelmora {

// Gives a window the wrapper class of its kind; kinds without a class of their own get a plain
// CWnd. The caller owns the object.
std::unique_ptr<CWnd> AfxNewWrapper(WndKind kind) {
    switch (kind) {
    case WndKind::Button:
        return std::make_unique<CButton>();
    case WndKind::Edit:
        return std::make_unique<CEdit>();
    case WndKind::Static:
        return std::make_unique<CStatic>();
    case WndKind::ListBox:
        return std::make_unique<CListBox>();
    case WndKind::ComboBox:
        return std::make_unique<CComboBox>();
    default:
        return std::make_unique<CWnd>();
    }
}

} // namespace pelmora

namespace {

// The one guard against a control without a window: its members then answer as to a message
// that failed, with nNoWindow (the lists' LB_ERR or CB_ERR; 0 for a count or a check state).
LRESULT Send(const CWnd* p, LRESULT nNoWindow, UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0) {
    // The cast lets const getters such as GetCount share this path, as SendMessage is called on a
    // non-const window.
    return p->m_hWnd ? const_cast<CWnd*>(p)->SendMessage(nMsg, wParam, lParam) : nNoWindow;
}

// The address travels as a number. A list without strings stores that number as the row's data, so
// a caller may pass an object's address cast to LPCTSTR.
LPARAM Text(LPCTSTR psz) {
    return reinterpret_cast<LPARAM>(psz);
}

} // namespace

// CButton

int CButton::GetCheck() const {
    return int(Send(this, 0, BM_GETCHECK));
}

void CButton::SetCheck(int nCheck) {
    Send(this, 0, BM_SETCHECK, WPARAM(nCheck));
}

UINT CButton::GetButtonStyle() const {
    return GetStyle() & BS_TYPEMASK;
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// FALSE means not handled, and pResult is then left untouched.
BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM || !lParam)
        return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    *pResult = TRUE;
    return TRUE;
}

// CListBox

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {
    // The height the list offers stays.
}

// With every row equal, a sorted list without strings keeps the order of adding until a derived
// class overrides this.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) {
    return 0;
}

void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

// By the Win32 convention, -1 asks for the list's default action on the key.
int CListBox::VKeyToItem(UINT, UINT) {
    return -1;
}

int CListBox::CharToItem(UINT, UINT) {
    return -1;
}

// The message alone decides which structure lParam is cast to, so the sender must pair the two
// correctly.
BOOL CListBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
    if (!lParam)
        return FALSE;
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    // The result here is the order and not TRUE: a negative value puts the new item before the row
    // it is compared with.
    case WM_COMPAREITEM:
        *pResult = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        return TRUE;
    case WM_DELETEITEM:
        DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    default:
        return FALSE;
    }
}

int CListBox::AddString(LPCTSTR lpszItem) {
    return int(Send(this, LB_ERR, LB_ADDSTRING, 0, Text(lpszItem)));
}

int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) {
    return int(Send(this, LB_ERR, LB_INSERTSTRING, WPARAM(nIndex), Text(lpszItem)));
}

int CListBox::DeleteString(UINT nIndex) {
    return int(Send(this, LB_ERR, LB_DELETESTRING, nIndex));
}

void CListBox::ResetContent() {
    Send(this, 0, LB_RESETCONTENT);
}

int CListBox::GetCount() const {
    return int(Send(this, 0, LB_GETCOUNT));
}

int CListBox::GetCurSel() const {
    return int(Send(this, LB_ERR, LB_GETCURSEL));
}

int CListBox::SetCurSel(int nSelect) {
    return int(Send(this, LB_ERR, LB_SETCURSEL, WPARAM(nSelect)));
}

// An error comes back as LB_ERR in the same value as the data, so stored data of -1 looks like a
// bad index.
DWORD_PTR CListBox::GetItemData(int nIndex) const {
    return DWORD_PTR(Send(this, LB_ERR, LB_GETITEMDATA, WPARAM(nIndex)));
}

// A bad index gives LB_ERR as a pointer, which is not null; check the index before using the
// result.
void* CListBox::GetItemDataPtr(int nIndex) const {
    return reinterpret_cast<void*>(GetItemData(nIndex));
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return int(Send(this, LB_ERR, LB_SETITEMDATA, WPARAM(nIndex), LPARAM(dwItemData)));
}

int CListBox::SetItemDataPtr(int nIndex, void* pData) {
    return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}

int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const {
    return int(
        Send(this, LB_ERR, LB_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpRect)));
}

// The index is ignored because all rows have one height.
int CListBox::GetItemHeight(int) const {
    return int(Send(this, LB_ERR, LB_GETITEMHEIGHT));
}

int CListBox::GetTopIndex() const {
    return int(Send(this, LB_ERR, LB_GETTOPINDEX));
}

int CListBox::SetTopIndex(int nIndex) {
    return int(Send(this, LB_ERR, LB_SETTOPINDEX, WPARAM(nIndex)));
}

int CListBox::GetTextLen(int nIndex) const {
    return int(Send(this, LB_ERR, LB_GETTEXTLEN, WPARAM(nIndex)));
}

// Asks for the length, then for the text. rString is emptied first, so a failed call leaves no old
// text in it.
int CListBox::GetText(int nIndex, CString& rString) const {
    rString.Empty();
    int n = GetTextLen(nIndex);
    if (n < 0)
        return n;
    // Room for the text, its zero and a whole item data value: with an 8-byte ULONG_PTR, a text of
    // 5 gets 14 bytes.
    std::vector<char> buf(size_t(n) + sizeof(ULONG_PTR) + 1, '\0');
    n = int(Send(this, LB_ERR, LB_GETTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(buf.data())));
    // The length is passed along because the bytes of an item data value may include zeros.
    if (n >= 0)
        rString = CString(buf.data(), n);
    return n;
}

// CComboBox

int CComboBox::AddString(LPCTSTR lpszString) {
    return int(Send(this, CB_ERR, CB_ADDSTRING, 0, Text(lpszString)));
}

int CComboBox::InsertString(int nIndex, LPCTSTR lpszString) {
    return int(Send(this, CB_ERR, CB_INSERTSTRING, WPARAM(nIndex), Text(lpszString)));
}

int CComboBox::DeleteString(UINT nIndex) {
    return int(Send(this, CB_ERR, CB_DELETESTRING, nIndex));
}

void CComboBox::ResetContent() {
    Send(this, 0, CB_RESETCONTENT);
}

int CComboBox::GetCount() const {
    return int(Send(this, 0, CB_GETCOUNT));
}

int CComboBox::GetCurSel() const {
    return int(Send(this, CB_ERR, CB_GETCURSEL));
}

int CComboBox::SetCurSel(int nSelect) {
    return int(Send(this, CB_ERR, CB_SETCURSEL, WPARAM(nSelect)));
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    return DWORD_PTR(Send(this, CB_ERR, CB_GETITEMDATA, WPARAM(nIndex)));
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return int(Send(this, CB_ERR, CB_SETITEMDATA, WPARAM(nIndex), LPARAM(dwItemData)));
}

int CComboBox::GetLBTextLen(int nIndex) const {
    return int(Send(this, CB_ERR, CB_GETLBTEXTLEN, WPARAM(nIndex)));
}

// Works like CListBox::GetText, but CB_GETLBTEXT copies nothing except text, so the length plus
// the zero is enough: 6 bytes for 5 characters.
int CComboBox::GetLBText(int nIndex, CString& rString) const {
    rString.Empty();
    int n = GetLBTextLen(nIndex);
    if (n < 0)
        return n;
    std::vector<char> buf(size_t(n) + 1, '\0');
    n = int(Send(this, CB_ERR, CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(buf.data())));
    if (n >= 0)
        rString = CString(buf.data(), n);
    return n;
}
