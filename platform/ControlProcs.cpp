// The window procedures of the standard controls: what a list box, a combo box and a button
// do with their messages, on the state behind their windows.
#include "platform/Array.h"
#include "platform/WndState.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pelmora {
namespace {

constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD CBS_HASSTRINGS = 0x200;

// An item holds text unless the control is owner-drawn without its HASSTRINGS style. The answer
// decides whether an lParam is read as a text pointer or kept as a plain value.
bool ListHasStrings(const WndState& st) {
    if (st.kind == WndKind::ComboBox)
        return !(st.dwStyle & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) ||
               (st.dwStyle & CBS_HASSTRINGS);
    return !(st.dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) ||
           (st.dwStyle & LBS_HASSTRINGS);
}

bool ListSorted(const WndState& st) {
    return st.kind == WndKind::ComboBox ? (st.dwStyle & CBS_SORT) != 0
                                        : (st.dwStyle & LBS_SORT) != 0;
}

// Callers update the state first, so that the notification and the repaint find the new values.
void Changed(WndState& st) {
    AfxNotifyChanged(st);
    if (CWnd* p = CWnd::FromHandle(AfxHandle(&st)))
        p->Invalidate();
}

// Negative when the new item sorts before the existing item nIndex.
int CompareNew(WndState& st, const ListItem& item, int nIndex) {
    if (ListHasStrings(st))
        return item.strText.CompareNoCase(st.items[size_t(nIndex)].strText);
    // With no parent to ask, 0 makes the new item equal to each row, and the search in InsertItem
    // puts it at the end.
    if (!st.pParent)
        return 0;
    COMPAREITEMSTRUCT cis{};
    cis.CtlType = st.kind == WndKind::ComboBox ? ODT_COMBOBOX : ODT_LISTBOX;
    cis.CtlID = UINT(st.nID);
    cis.hwndItem = AfxHandle(&st);
    // The new item has no row yet, so its index is -1 and the parent has just itemData1 to go by.
    cis.itemID1 = UINT(-1);
    cis.itemData1 = item.data;
    cis.itemID2 = UINT(nIndex);
    cis.itemData2 = st.items[size_t(nIndex)].data;
    return int(AfxSendMessage(AfxHandle(st.pParent), WM_COMPAREITEM, WPARAM(st.nID),
                              reinterpret_cast<LPARAM>(&cis)));
}

// Without strings the argument is not followed as a pointer: a caller that passes 0x10 gets a row
// whose data is 0x10.
ListItem NewItem(const WndState& st, LPARAM lParam) {
    ListItem item;
    if (ListHasStrings(st))
        item.strText = reinterpret_cast<const char*>(lParam);
    else
        item.data = ULONG_PTR(lParam);
    return item;
}

// Keeps the last page full: 10 rows with 4 visible allow a top of 6 at most, and 3 rows allow just
// 0. Needed after each change that can shorten the list or move the top.
void ClampTop(WndState& st) {
    int nMax = std::max(0, int(st.items.size()) - AfxVisibleRows(st));
    st.nTopIndex = std::clamp(st.nTopIndex, 0, nMax);
}

// A negative nIndex asks for the place to be found: by search in a sorted control, else at the
// end. Any other index is used as given, sorted or not. The caller passes its own error codes,
// since list and combo box share this.
LRESULT InsertItem(WndState& st, int nIndex, LPARAM lParam, LRESULT nErr, LRESULT nErrSpace) {
    try {
        // A growth refused here takes the same path as a failed allocation, before the list has
        // changed.
        if (AfxGrowthFails())
            throw std::bad_alloc();
        ListItem item = NewItem(st, lParam);
        int n = int(st.items.size());
        if (nIndex < 0) {
            // Sorted: the first row that the new item sorts before, so equal items go after
            // the rows already there.
            if (ListSorted(st)) {
                // The place lies in lo..hi. For rows b, d, d and a new D, mid 1 compares equal and
                // gives lo 2, then mid 2 gives lo 3, so it goes last. This counts on the rows
                // being in order already, which inserts at a given index do not ensure.
                int lo = 0, hi = n;
                while (lo < hi) {
                    int mid = lo + (hi - lo) / 2;
                    if (CompareNew(st, item, mid) < 0)
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                nIndex = lo;
            } else {
                nIndex = n;
            }
        } else if (nIndex > n) {
            return nErr;
        }
        st.items.insert(st.items.begin() + nIndex, std::move(item));
        // The selection follows its row: with row 2 selected, an insert at 1 or 2 makes it 3. No
        // selection stays -1, because nIndex is at least 0 by now.
        if (st.nCurSel >= nIndex)
            ++st.nCurSel;
        Changed(st);
        return nIndex;
    } catch (const std::bad_alloc&) {
        return nErrSpace;
    }
}

LRESULT DeleteItem(WndState& st, WPARAM wIndex, LRESULT nErr) {
    // The index is unsigned, so a negative one arrives as a huge value and fails this test too.
    if (wIndex >= st.items.size())
        return nErr;
    int nIndex = int(wIndex);
    // The copy keeps the item data for WM_DELETEITEM, which goes out when the row is already gone;
    // a parent that asks for the count meanwhile gets the shorter one.
    ListItem item = st.items[wIndex];
    st.items.erase(st.items.begin() + nIndex);
    // With row 3 selected, deleting row 3 clears the selection and deleting row 1 makes it 2.
    if (st.nCurSel == nIndex)
        st.nCurSel = -1;
    else if (st.nCurSel > nIndex)
        --st.nCurSel;
    // Rows with text are not reported, even when they carry item data; a parent that owns what
    // such data points to must free it itself.
    if (!ListHasStrings(st) && st.pParent) {
        DELETEITEMSTRUCT dis{};
        dis.CtlType = st.kind == WndKind::ComboBox ? ODT_COMBOBOX : ODT_LISTBOX;
        dis.CtlID = UINT(st.nID);
        dis.itemID = UINT(nIndex);
        dis.hwndItem = AfxHandle(&st);
        dis.itemData = item.data;
        AfxSendMessage(AfxHandle(st.pParent), WM_DELETEITEM, WPARAM(st.nID),
                       reinterpret_cast<LPARAM>(&dis));
    }
    // With 4 rows visible and the top at 6, going from 10 rows to 9 moves the top to 5.
    ClampTop(st);
    Changed(st);
    return LRESULT(st.items.size());
}

void ResetItems(WndState& st) {
    // Rows go one at a time so that each one without text still gets its WM_DELETEITEM. Starting
    // at the end means no remaining row changes its index.
    while (!st.items.empty())
        DeleteItem(st, st.items.size() - 1, 0);
    st.nCurSel = -1;
    st.nTopIndex = 0;
    Changed(st);
}

} // namespace

// The cases that cast wParam to int test for a negative index themselves; those that compare
// wParam with the size refuse it as a huge value. n is the count before the message acts.
LRESULT AfxListBoxProc(WndState& st, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    const int n = int(st.items.size());
    switch (nMsg) {
    case LB_ADDSTRING:
        return InsertItem(st, -1, lParam, LB_ERR, LB_ERRSPACE);
    case LB_INSERTSTRING: {
        int nIndex = int(wParam);
        // -1 becomes the present count, because InsertItem would take a negative index as a
        // request to sort.
        return InsertItem(st, nIndex < 0 ? n : nIndex, lParam, LB_ERR, LB_ERRSPACE);
    }
    case LB_DELETESTRING:
        return DeleteItem(st, wParam, LB_ERR);
    case LB_RESETCONTENT:
        ResetItems(st);
        return 0;
    case LB_SETCURSEL: {
        int nIndex = int(wParam);
        if (nIndex == -1) {
            st.nCurSel = -1;
            Changed(st);
            // Clearing succeeds but still answers LB_ERR, so the result does not tell it from a
            // refused index.
            return LB_ERR;
        }
        if (nIndex < 0 || nIndex >= n)
            return LB_ERR;
        st.nCurSel = nIndex;
        // Into view: up to the top, or down to the last full row.
        int nRows = AfxVisibleRows(st);
        // With 4 full rows and the top at 2, selecting row 7 moves the top to 4, and selecting row
        // 1 moves it to 1.
        if (nIndex < st.nTopIndex)
            st.nTopIndex = nIndex;
        else if (nIndex >= st.nTopIndex + nRows)
            st.nTopIndex = nIndex - nRows + 1;
        ClampTop(st);
        Changed(st);
        return nIndex;
    }
    case LB_GETCURSEL:
        return st.nCurSel;
    case LB_GETCOUNT:
        return n;
    case LB_GETTOPINDEX:
        return st.nTopIndex;
    case LB_SETTOPINDEX: {
        int nIndex = int(wParam);
        // An empty list takes any index from 0 up, and ClampTop then brings the top back to 0.
        if (nIndex < 0 || (nIndex >= n && n > 0))
            return LB_ERR;
        st.nTopIndex = nIndex;
        ClampTop(st);
        Changed(st);
        return 0;
    }
    case LB_GETITEMRECT: {
        int nIndex = int(wParam);
        RECT* prc = reinterpret_cast<RECT*>(lParam);
        // Row 0 of an empty list is allowed and gives the place where a first row would go.
        if (!prc || nIndex < 0 || (nIndex >= n && !(n == 0 && nIndex == 0)))
            return LB_ERR;
        CSize sz = AfxClientSize(st);
        // Rows above the top get a negative y: with height 16 and top 3, row 1 starts at -32.
        int y = (nIndex - st.nTopIndex) * st.nItemHeight;
        *prc = CRect(0, y, sz.cx, y + st.nItemHeight);
        return 1;
    }
    case LB_GETITEMDATA:
        return wParam < st.items.size() ? LRESULT(st.items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (wParam >= st.items.size())
            return LB_ERR;
        st.items[wParam].data = ULONG_PTR(lParam);
        return 0;
    case LB_GETITEMHEIGHT:
        return st.nItemHeight;
    case LB_GETTEXTLEN:
        if (wParam >= st.items.size())
            return LB_ERR;
        // Matches what LB_GETTEXT copies: the text, or the bytes of the item data.
        return ListHasStrings(st) ? st.items[wParam].strText.GetLength()
                                  : LRESULT(sizeof(ULONG_PTR));
    case LB_GETTEXT: {
        if (wParam >= st.items.size() || !lParam)
            return LB_ERR;
        const ListItem& item = st.items[wParam];
        if (!ListHasStrings(st)) {
            // A list without texts gives the item data.
            std::memcpy(reinterpret_cast<void*>(lParam), &item.data, sizeof item.data);
            return LRESULT(sizeof item.data);
        }
        // The terminating zero is copied but not counted in the result, so the buffer needs one
        // byte more than LB_GETTEXTLEN says.
        std::memcpy(reinterpret_cast<char*>(lParam), item.strText.GetString(),
                    size_t(item.strText.GetLength()) + 1);
        return item.strText.GetLength();
    }
    default:
        return 0;
    }
}

// Shares the insert, delete and reset steps with the list box but answers with CB_ codes. An index
// past the end clears the selection here, while LB_SETCURSEL refuses it and keeps the old one.
LRESULT AfxComboBoxProc(WndState& st, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    const int n = int(st.items.size());
    switch (nMsg) {
    case CB_ADDSTRING:
        return InsertItem(st, -1, lParam, CB_ERR, CB_ERRSPACE);
    case CB_INSERTSTRING: {
        int nIndex = int(wParam);
        return InsertItem(st, nIndex < 0 ? n : nIndex, lParam, CB_ERR, CB_ERRSPACE);
    }
    case CB_DELETESTRING:
        return DeleteItem(st, wParam, CB_ERR);
    case CB_RESETCONTENT:
        ResetItems(st);
        return CB_OKAY;
    case CB_GETCOUNT:
        return n;
    case CB_GETCURSEL:
        return st.nCurSel;
    case CB_SETCURSEL: {
        int nIndex = int(wParam);
        // -1 or an index past the end clears the selection.
        st.nCurSel = (nIndex >= 0 && nIndex < n) ? nIndex : -1;
        Changed(st);
        return st.nCurSel >= 0 ? st.nCurSel : CB_ERR;
    }
    case CB_GETITEMDATA:
        return wParam < st.items.size() ? LRESULT(st.items[wParam].data) : CB_ERR;
    case CB_SETITEMDATA:
        if (wParam >= st.items.size())
            return CB_ERR;
        st.items[wParam].data = ULONG_PTR(lParam);
        return CB_OKAY;
    case CB_GETLBTEXTLEN:
        return wParam < st.items.size() ? st.items[wParam].strText.GetLength() : CB_ERR;
    case CB_GETLBTEXT: {
        if (wParam >= st.items.size() || !lParam)
            return CB_ERR;
        const CString& s = st.items[wParam].strText;
        std::memcpy(reinterpret_cast<char*>(lParam), s.GetString(), size_t(s.GetLength()) + 1);
        return s.GetLength();
    }
    default:
        return 0;
    }
}

namespace {

// The button types are numbers within BS_TYPEMASK and not separate flags, so the whole field is
// compared.
bool IsCheckable(DWORD dwStyle) {
    switch (dwStyle & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

} // namespace

LRESULT AfxButtonProc(WndState& st, UINT nMsg, WPARAM wParam, LPARAM) {
    switch (nMsg) {
    case BM_GETCHECK:
        return IsCheckable(st.dwStyle) ? st.nCheck : BST_UNCHECKED;
    case BM_SETCHECK:
        // Setting the value already there causes no notification and no repaint. Buttons that
        // cannot be checked ignore the message.
        if (IsCheckable(st.dwStyle) && st.nCheck != UINT(wParam)) {
            st.nCheck = UINT(wParam);
            Changed(st);
        }
        return 0;
    case BM_CLICK: {
        if (st.dwStyle & WS_DISABLED)
            return 0;
        switch (st.dwStyle & BS_TYPEMASK) {
        case BS_AUTOCHECKBOX:
            AfxButtonProc(st, BM_SETCHECK, st.nCheck == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED,
                          0);
            break;
        case BS_AUTO3STATE:
            // Each click steps through 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
            AfxButtonProc(st, BM_SETCHECK, (st.nCheck + 1) % 3, 0);
            break;
        case BS_AUTORADIOBUTTON:
            AfxButtonProc(st, BM_SETCHECK, BST_CHECKED, 0);
            break;
        // The types that are not automatic, such as BS_CHECKBOX, keep their check; changing it is
        // left to the parent's handler.
        default:
            break;
        }
        // Sent after the check has changed, so a handler that calls GetCheck reads the new state.
        if (st.pParent)
            AfxSendMessage(AfxHandle(st.pParent), WM_COMMAND,
                           MAKEWPARAM(WORD(st.nID), WORD(BN_CLICKED)),
                           reinterpret_cast<LPARAM>(AfxHandle(&st)));
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace pelmora
