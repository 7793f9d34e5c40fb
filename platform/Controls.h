// The standard controls. Each member sends the control's message (LB_ADDSTRING, BM_SETCHECK,
// ...) to the window, whose own class handles it; the two are the same operation. Without a
// window a member answers as to a message that failed: LB_ERR or CB_ERR, a count of 0, no
// check.
#pragma once

#include "platform/Wnd.h"

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;

    int GetCheck() const;
    void SetCheck(int nCheck);
    // The button's kind, a BS_ value such as BS_AUTOCHECKBOX or BS_OWNERDRAW.
    UINT GetButtonStyle() const;

    // Paints an owner-drawn button; the base paints nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
};

// A single-selection list box with rows of one height (the UI backend's, kListItemHeight on the
// headless ones, unless the parent answers WM_MEASUREITEM otherwise). An owner-drawn list
// without LBS_HASSTRINGS keeps no texts: the value given to AddString is the row's item data.
// With LBS_SORT, a row is placed by binary search through CompareItem (owner-drawn without
// strings) or by the texts compared without case: after every row it does not sort before.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;

    // Owner-draw operations, reflected from the parent. The base ones paint nothing, keep the
    // height offered, sort every item the same and free nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
    virtual int VKeyToItem(UINT nKey, UINT nIndex);
    virtual int CharToItem(UINT nKey, UINT nIndex);

    // The index of the new row; LB_ERR or LB_ERRSPACE when refused.
    int AddString(LPCTSTR lpszItem);
    // At nIndex, or at the end for -1, without sorting; LB_ERR when nIndex is past the end.
    int InsertString(int nIndex, LPCTSTR lpszItem);
    // The number of rows left; LB_ERR for a bad index.
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // Selects the row and scrolls it into view; -1 clears the selection. LB_ERR for -1 or a
    // bad index.
    int SetCurSel(int nSelect);
    DWORD_PTR GetItemData(int nIndex) const;
    void* GetItemDataPtr(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int SetItemDataPtr(int nIndex, void* pData);
    // The row's rectangle in client coordinates: (0, (i - top) * h, client width, + h).
    int GetItemRect(int nIndex, LPRECT lpRect) const;
    int GetItemHeight(int nIndex) const;
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    int GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A drop-down list: a choice among texts, each with item data. With CBS_SORT the texts are
// kept in order without case.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() = default;

    int AddString(LPCTSTR lpszString);
    int InsertString(int nIndex, LPCTSTR lpszString);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
};
