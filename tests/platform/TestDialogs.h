// Dialog templates of the platform tests, in a module of their own that a test loads for its
// scope: dialog 300 with one control of every kind, and small dialogs 301 to 303.
#pragma once

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Module.h"

#include <iterator>
#include <vector>

namespace pelmora::test {

constexpr UINT IDD_TEST = 300;
constexpr UINT IDD_TEST_SMALL = 301;
constexpr UINT IDD_TEST_OTHER = 302;
constexpr UINT IDD_TEST_NESTED = 303;

constexpr int IDC_T_LIST = 1101;   // owner-drawn, sorted, no texts, notifying
constexpr int IDC_T_COMBO = 1102;  // drop-down list with two items from the init data
constexpr int IDC_T_EDIT = 1103;   // bordered edit
constexpr int IDC_T_EDIT2 = 1104;  // edit without a border
constexpr int IDC_T_CHECK = 1105;  // automatic check box
constexpr int IDC_T_COLOR = 1106;  // owner-drawn button for a colour picker
constexpr int IDC_T_ADD = 1107;    // push button
constexpr int IDC_T_HEADER = 1108; // sunken static
constexpr int IDC_T_TEXTS = 1109;  // sorted list of texts from the init data

constexpr DWORD kTestChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTestDialogStyle =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

inline const AFX_DLGITEMTEMPLATE kTestItems[] = {
    {WC_LISTBOX, IDC_T_LIST, "",
     kTestChild | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
         LBS_SORT | LBS_NOTIFY,
     0, 5, 5, 100, 48},
    {WC_COMBOBOX, IDC_T_COMBO, "", kTestChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 110,
     5, 60, 60},
    {WC_EDIT, IDC_T_EDIT, "", kTestChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0, 110, 25, 40,
     12},
    {WC_EDIT, IDC_T_EDIT2, "", kTestChild | ES_RIGHT | WS_TABSTOP, 0, 110, 40, 40, 12},
    {WC_BUTTON, IDC_T_CHECK, "警告(&W)", kTestChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 110, 55, 60,
     14},
    {WC_BUTTON, IDC_T_COLOR, "颜色", kTestChild | BS_OWNERDRAW, 0, 110, 75, 50, 14},
    {WC_BUTTON, IDC_T_ADD, "增加(&A)...", kTestChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 5, 60, 50,
     14},
    {WC_STATIC, IDC_T_HEADER, "头", kTestChild | SS_CENTER | SS_SUNKEN, 0, 5, 80, 50, 12},
    {WC_LISTBOX, IDC_T_TEXTS, "", kTestChild | WS_BORDER | LBS_SORT | WS_TABSTOP, 0, 5, 95, 60, 30},
    {WC_BUTTON, IDOK, "确定", kTestChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 60, 130, 50, 14},
    {WC_BUTTON, IDCANCEL, "取消", kTestChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 120, 130, 50, 14},
};

inline const AFX_DLGINITITEM kTestInit[] = {
    {IDC_T_COMBO, CB_ADDSTRING, "甲"}, {IDC_T_COMBO, CB_ADDSTRING, "乙"},
    {IDC_T_TEXTS, LB_ADDSTRING, "b"},  {IDC_T_TEXTS, LB_ADDSTRING, "A"},
    {IDC_T_TEXTS, LB_ADDSTRING, "c"},
};

inline const AFX_DLGITEMTEMPLATE kSmallItems[] = {
    {WC_BUTTON, IDOK, "OK", kTestChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 10, 10, 40, 14},
};

inline const AFX_DLGTEMPLATE kTestDialogs[] = {
    {IDD_TEST, "测试对话框", kTestDialogStyle, 0, 0, 0, 200, 150, "宋体", 9, kTestItems,
     int(std::size(kTestItems)), kTestInit, int(std::size(kTestInit))},
    {IDD_TEST_SMALL, "small", kTestDialogStyle, 0, 0, 0, 60, 40, "宋体", 9, kSmallItems,
     int(std::size(kSmallItems)), nullptr, 0},
    {IDD_TEST_OTHER, "other", kTestDialogStyle, 0, 0, 0, 60, 40, "宋体", 9, kSmallItems,
     int(std::size(kSmallItems)), nullptr, 0},
    {IDD_TEST_NESTED, "nested", kTestDialogStyle, 0, 0, 0, 60, 40, "宋体", 9, kSmallItems,
     int(std::size(kSmallItems)), nullptr, 0},
};

inline const AFX_MODULE_RESOURCES kTestDialogResources = {
    "PlatformTestDialogs", nullptr, 0, nullptr, 0, kTestDialogs, int(std::size(kTestDialogs))};

// The test dialogs' module, linked into the chain for the object's lifetime.
class TestDialogModule {
public:
    TestDialogModule() {
        if (AfxInitExtensionModule(m_state, &kTestDialogResources))
            new CDynLinkLibrary(m_state);
    }
    ~TestDialogModule() { AfxTermExtensionModule(m_state); }
    TestDialogModule(const TestDialogModule&) = delete;
    TestDialogModule& operator=(const TestDialogModule&) = delete;

private:
    AFX_EXTENSION_MODULE m_state;
};

// A row of the owner-drawn test list: the list keeps a pointer to it as the row's item data.
struct Key {
    int n;
    char tag;
};

inline LPCTSTR AsItem(const Key& key) {
    return reinterpret_cast<LPCTSTR>(&key);
}

inline const Key* KeyOf(ULONG_PTR data) {
    return reinterpret_cast<const Key*>(data);
}

// An owner-drawn list sorted by Key::n, ascending, that records what reaches its virtuals.
// DrawItem writes the row's tag at the item rectangle's top left.
class CKeyList : public CListBox {
public:
    std::vector<DRAWITEMSTRUCT> m_draws;
    std::vector<ULONG_PTR> m_deleted;
    int m_nCompares = 0;

    int CompareItem(LPCOMPAREITEMSTRUCT p) override {
        ++m_nCompares;
        int a = KeyOf(p->itemData1)->n, b = KeyOf(p->itemData2)->n;
        return a < b ? -1 : a > b ? 1 : 0;
    }
    void DrawItem(LPDRAWITEMSTRUCT p) override {
        m_draws.push_back(*p);
        if (int(p->itemID) >= 0)
            CDC::FromHandle(p->hDC)->TextOut(p->rcItem.left, p->rcItem.top,
                                             CString(&KeyOf(p->itemData)->tag, 1));
    }
    void DeleteItem(LPDELETEITEMSTRUCT p) override { m_deleted.push_back(p->itemData); }
};

// The windows of a dialog for the object's scope, built as a backend builds them.
class OpenDialog {
public:
    explicit OpenDialog(CDialog& dlg) : m_dlg(dlg) { m_bOpen = AfxCreateDialog(dlg); }
    ~OpenDialog() { AfxDestroyDialog(m_dlg); }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;
    BOOL IsOpen() const { return m_bOpen; }

private:
    CDialog& m_dlg;
    BOOL m_bOpen;
};

} // namespace pelmora::test
