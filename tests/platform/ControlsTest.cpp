/*
 * Checks list boxes, combo boxes and buttons bound to the controls of a test dialog. Most list
 * tests store pointers to Key objects as item data, which the list sorts by number and the tests
 * read back as a string of tags. Insertion, selection, scrolling and the scroll bar are checked
 * together because each affects the others: the row count decides whether the bar shows, and the
 * bar narrows the rows. Painting is requested explicitly and examined through the recorded draw
 * structures. The last test uses controls that never had a window.
 */
#include "platform/Controls.h"

#include "platform/Dialog.h"
#include "platform/WndState.h"
#include "platform/headless/RecordingTarget.h"
#include "platform/headless/ScriptedBackend.h"

#include "Support.h"
#include "TestDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pelmora::DialogDriver;
using namespace pelmora::test; // the test dialogs, their ids and helpers

class CListDlg : public CDialog {
public:
    CListDlg() : CDialog(IDD_TEST) {}
    CKeyList m_list;
    CComboBox m_combo;
    CListBox m_texts;

protected:
    // Binds the three members to their windows as the dialog loads; until then they would answer
    // like the controls in the last test.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_T_LIST, m_list);
        DDX_Control(pDX, IDC_T_COMBO, m_combo);
        DDX_Control(pDX, IDC_T_TEXTS, m_texts);
    }
};

// The tags of the rows, top to bottom.
std::string Tags(const CListBox& list) {
    // Reads the Key objects through the stored pointers, so they have to be alive as long as their
    // rows are listed.
    std::string s;
    for (int i = 0; i < list.GetCount(); ++i)
        s += KeyOf(list.GetItemData(i))->tag;
    return s;
}

// A visible scroll bar is taken out of the client area, so this width tells whether there is one.
int ClientWidth(const CWnd& wnd) {
    CRect rc;
    wnd.GetClientRect(&rc);
    return rc.Width();
}

// The member order matters: m_open is built from m_dlg and has to follow it, and it is destroyed
// first.
class ControlsTest : public testing::Test {
protected:
    TestDialogModule m_module;
    CListDlg m_dlg;
    OpenDialog m_open{m_dlg};
    // Six rows; sorted they read b e a c f d.
    Key m_keys[6] = {{5, 'a'}, {3, 'b'}, {5, 'c'}, {9, 'd'}, {3, 'e'}, {5, 'f'}};

    void AddAll() {
        // Iterates by reference, because the list stores the address; a copy would leave all rows
        // pointing at the loop variable.
        for (const Key& k : m_keys)
            m_dlg.m_list.AddString(AsItem(k));
    }
};

TEST_F(ControlsTest, SortedInsertionPlacesEqualKeysAfterTheRowsThereAndSaysWhere) {
    CKeyList& list = m_dlg.m_list;
    // Positions at the time of each call. The keys arrive as 5, 3, 5, 9, 3, 5: b goes before a, c
    // after a at 2, d at the end at 3, e after its equal b at 1, and f after c at 4.
    const int expected[] = {0, 0, 2, 3, 1, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list.AddString(AsItem(m_keys[i])), expected[i]) << m_keys[i].tag;
    EXPECT_EQ(Tags(list), "beacfd");
    EXPECT_EQ(list.GetItemDataPtr(0), &m_keys[1]) << "the pointer itself is the item data";
    // The message is the same operation.
    Key g{4, 'g'};
    // Key 4 belongs after the two 3s, at index 2.
    EXPECT_EQ(list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&g)), 2);
    EXPECT_EQ(list.SendMessage(LB_GETCOUNT), 7);

    // InsertString does not sort; past the end is refused.
    Key h{100, 'h'}, i{0, 'i'};
    // The largest key goes to the top because the position is taken as given. Index -1 appends:
    // with 8 rows present the new one is 8, and 10 is then past the end of 9.
    EXPECT_EQ(list.InsertString(0, AsItem(h)), 0);
    EXPECT_EQ(list.InsertString(-1, AsItem(i)), 8);
    EXPECT_EQ(list.InsertString(10, AsItem(i)), LB_ERR);
    EXPECT_EQ(Tags(list), "hbegacfdi");

    // Binary search: at most ceil(log2(n + 1)) comparisons a row.
    list.ResetContent();
    list.m_nCompares = 0;
    // Filled completely before any address is taken, since push_back may move the elements. The
    // numbers run from 0 to 10, so there are many equal keys.
    std::vector<Key> many;
    for (int k = 0; k < 100; ++k)
        many.push_back({(k * 37) % 11, 'x'});
    for (const Key& k : many)
        list.AddString(AsItem(k));
    // The longest search is among 99 rows, and log2(100) is about 6.6, hence 7 for each of the 100
    // rows.
    EXPECT_LE(list.m_nCompares, 100 * 7);
    for (int r = 1; r < list.GetCount(); ++r)
        EXPECT_LE(KeyOf(list.GetItemData(r - 1))->n, KeyOf(list.GetItemData(r))->n) << r;
}

TEST_F(ControlsTest, SelectionDeletionAndItemRectangles) {
    CKeyList& list = m_dlg.m_list;
    AddAll(); // b e a c f d; 4 rows fit the 70-pixel client area
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.GetItemHeight(0), pelmora::kListItemHeight);
    EXPECT_EQ(list.SetCurSel(2), 2);
    // Valid rows are 0 to 5. The return value alone does not tell an error from a cleared
    // selection: -1 clears it and also returns LB_ERR.
    EXPECT_EQ(list.SetCurSel(6), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), 2) << "a bad index keeps the selection";
    EXPECT_EQ(list.SetCurSel(-1), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), -1);

    // Selecting scrolls the row into view; rectangles follow the top index.
    EXPECT_EQ(list.SetCurSel(5), 5);
    // Four whole rows fit, so row 5 becomes the last one in view when row 2 is on top.
    EXPECT_EQ(list.GetTopIndex(), 2);
    CRect rc;
    EXPECT_NE(list.GetItemRect(5, &rc), LB_ERR);
    // Row 5 is three rows below the top, 3 * 16 = 48, and the width is 148 - 17 = 131. Row 1 lies
    // above the view, so its top is (1 - 2) * 16 = -16 and not an error.
    EXPECT_EQ(rc, CRect(0, 48, 131, 64)) << "client width less the scroll bar";
    list.GetItemRect(1, &rc);
    EXPECT_EQ(rc, CRect(0, -16, 131, 0));
    EXPECT_EQ(list.GetItemRect(6, &rc), LB_ERR);
    list.SetCurSel(0);
    EXPECT_EQ(list.GetTopIndex(), 0);

    // Deleting moves the selection with its row, or clears it with the row.
    list.SetCurSel(3); // c
    // Returns the number of rows left. Removing e, above the selection, moves c from 3 to 2.
    EXPECT_EQ(list.DeleteString(1), 5);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(KeyOf(list.GetItemData(2))->tag, 'c');
    EXPECT_EQ(list.DeleteString(2), 4);
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.DeleteString(4), LB_ERR);
    EXPECT_EQ(Tags(list), "bafd");
    EXPECT_EQ(list.m_deleted,
              (std::vector<ULONG_PTR>{ULONG_PTR(&m_keys[4]), ULONG_PTR(&m_keys[2])}))
        << "DeleteItem for each row removed";

    // The error is LB_ERR widened to the data type, so an item whose data is -1 would look the
    // same.
    EXPECT_EQ(list.GetItemData(4), DWORD_PTR(LB_ERR));
    Key z{0, 'z'};
    EXPECT_EQ(list.SetItemDataPtr(1, &z), 0);
    EXPECT_EQ(list.GetItemDataPtr(1), &z);
    EXPECT_EQ(list.SetItemData(4, 0), LB_ERR);

    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    // The two rows deleted one by one plus the four just cleared: ResetContent reports each row
    // too.
    EXPECT_EQ(list.m_deleted.size(), 6u);

    // A row added above the selection moves it down with its row.
    AddAll();
    list.SetCurSel(2); // a
    Key early{1, 'y'};
    // Key 1 sorts before all others, so every row moves down by one and the selection goes from 2
    // to 3.
    EXPECT_EQ(list.AddString(AsItem(early)), 0);
    EXPECT_EQ(list.GetCurSel(), 3);
}

TEST_F(ControlsTest, TheScrollBarShowsOnlyWhileRowsOverflow) {
    CKeyList& list = m_dlg.m_list;
    const int nBar = GetSystemMetrics(SM_CXVSCROLL);
    // The widths below are worked out with 17 pixels, so another metric stops the test here.
    ASSERT_EQ(nBar, 17);
    // The frame as the dialog measures it: the window rectangle in client coordinates.
    auto barShows = [&] {
        CRect c, w;
        list.GetClientRect(&c);
        list.GetWindowRect(&w);
        list.ScreenToClient(&w);
        // The tolerance of 5 covers the border. Without a bar the client's right edge is 148 and
        // the window's 149, so 153 is not below it; with one the edge is 131, and 136 is.
        return c.right + 5 < w.right;
    };
    for (int i = 0; i < 4; ++i)
        list.AddString(AsItem(m_keys[i]));
    EXPECT_EQ(ClientWidth(list), 148) << "4 rows of 16 fit 70 pixels";
    // Rows that fill the client area exactly need no bar.
    CRect rcList;
    list.GetWindowRect(&rcList);
    m_dlg.ScreenToClient(&rcList);
    // The 2 added pixels are the top and bottom border, which leaves a client height of exactly
    // 64.
    list.MoveWindow(rcList.left, rcList.top, rcList.Width(), 4 * 16 + 2);
    EXPECT_FALSE(barShows()) << "4 rows of 16 fill 64 pixels";
    list.MoveWindow(&rcList);
    EXPECT_FALSE(barShows());
    list.AddString(AsItem(m_keys[4]));
    // Five rows need 80 pixels and only 70 are there.
    EXPECT_EQ(ClientWidth(list), 148 - nBar);
    EXPECT_TRUE(barShows());
    CRect rc;
    list.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 150) << "the window keeps its size";

    list.AddString(AsItem(m_keys[5]));
    // The request is clamped instead of refused: with 6 rows and 4 in view the last possible top
    // row is 2.
    EXPECT_EQ(list.SetTopIndex(5), 0);
    EXPECT_EQ(list.GetTopIndex(), 2) << "no further than the last page";
    list.DeleteString(0);
    list.DeleteString(0);
    EXPECT_EQ(ClientWidth(list), 148);
    EXPECT_FALSE(barShows());
    EXPECT_EQ(list.GetTopIndex(), 0) << "all rows show again";

    // With LBS_DISABLENOSCROLL the bar always shows.
    list.ResetContent();
    // The list is empty at this point, so the style alone brings up the bar.
    list.ModifyStyle(0, LBS_DISABLENOSCROLL);
    EXPECT_EQ(ClientWidth(list), 148 - nBar);
}

TEST_F(ControlsTest, ListsOfTextsSortWithoutCase) {
    CListBox& texts = m_dlg.m_texts;
    // The template's initialisation data added b, A, c.
    ASSERT_EQ(texts.GetCount(), 3);
    CString s;
    const char* expected[] = {"A", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        // The return value is the length of the text, here one character.
        EXPECT_EQ(texts.GetText(i, s), 1);
        EXPECT_STREQ(s, expected[i]);
    }
    // Compared without case, "B" equals "b" at index 1, and as with the keys an equal row goes
    // after the one there.
    EXPECT_EQ(texts.AddString("B"), 2) << "after the equal b";
    EXPECT_EQ(texts.GetText(2, s), 1);
    EXPECT_STREQ(s, "B");
    EXPECT_EQ(texts.GetText(9, s), LB_ERR);
}

TEST_F(ControlsTest, ComboBoxItemsDataAndSelection) {
    CComboBox& combo = m_dlg.m_combo;
    DialogDriver d(m_dlg);
    EXPECT_EQ(d.ComboItems(IDC_T_COMBO), (std::vector<std::string>{"甲", "乙"}))
        << "from the initialisation data, unsorted";
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(d.Text(IDC_T_COMBO), "");

    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    // Counts down, so index and data differ: item n shows 5 - n and has that number as its data.
    // An index mistaken for the data would be noticed, and the descending texts show that nothing
    // is sorted.
    for (int w = 5; w >= 0; --w) {
        CString s;
        s.Format("%d", w);
        int n = combo.AddString(s);
        EXPECT_EQ(n, 5 - w);
        EXPECT_EQ(combo.SetItemData(n, DWORD_PTR(w)), CB_OKAY);
    }
    EXPECT_EQ(combo.SetCurSel(2), 2);
    // Index 2 holds the item added for w = 3.
    EXPECT_EQ(combo.GetItemData(combo.GetCurSel()), 3u);
    EXPECT_EQ(d.ComboSelection(IDC_T_COMBO), 2);
    EXPECT_EQ(d.Text(IDC_T_COMBO), "3") << "a drop-down list shows its selection";
    CString s;
    EXPECT_EQ(combo.GetLBText(5, s), 1);
    EXPECT_STREQ(s, "0");
    EXPECT_EQ(combo.SendMessage(CB_GETCOUNT), 6);
    EXPECT_EQ(combo.GetItemData(6), DWORD_PTR(CB_ERR));
    EXPECT_EQ(combo.SetCurSel(6), CB_ERR);
    // The list box differs here, keeping its selection when given a bad index.
    EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "an index past the end clears the selection";

    d.PickComboItem(IDC_T_COMBO, "4");
    EXPECT_EQ(combo.GetCurSel(), 1);
    // Five items are left, and "4" moves from index 1 to 0.
    EXPECT_EQ(combo.DeleteString(0), 5);
    EXPECT_EQ(combo.GetCurSel(), 0) << "the selection moves with its item";
}

TEST_F(ControlsTest, RowsArePaintedWithTheStateBitsOfTheList) {
    CKeyList& list = m_dlg.m_list;
    DialogDriver d(m_dlg);
    Key a{1, 'a'}, b{2, 'b'}, c{3, 'c'};
    for (const Key* k : {&a, &b, &c})
        list.AddString(AsItem(*k));

    d.SelectRow(IDC_T_LIST, 1); // focuses the list too
    std::vector<pelmora::DrawCall> calls = d.PaintRow(IDC_T_LIST, 1);
    // One structure for one requested row; selecting it beforehand asked for no drawing.
    ASSERT_EQ(list.m_draws.size(), 1u);
    const DRAWITEMSTRUCT& dis = list.m_draws.back();
    EXPECT_EQ(dis.CtlType, ODT_LISTBOX);
    EXPECT_EQ(dis.CtlID, UINT(IDC_T_LIST));
    EXPECT_EQ(dis.itemID, 1u);
    EXPECT_EQ(dis.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(dis.hwndItem, list.m_hWnd);
    // Item data reaches the drawing code unchanged, which is how it finds the Key to draw.
    EXPECT_EQ(dis.itemData, ULONG_PTR(&b));
    EXPECT_EQ(CRect(dis.rcItem), CRect(0, 16, 148, 32));
    ASSERT_EQ(calls.size(), 1u) << "the row's drawing reached the recording";
    EXPECT_EQ(calls[0].kind, pelmora::DrawCall::Text);
    EXPECT_EQ(calls[0].args, (std::vector<int>{0, 16}));
    EXPECT_STREQ(calls[0].text, "b");

    struct Case {
        const char* name;
        void (*setup)(CListDlg&);
        int nRow;
        UINT nState;
    };
    // Selection and focus are separate bits: row 1 stays selected when the focus goes to the edit
    // control. The last case moves the focus before disabling the list, so ODS_FOCUS is not
    // expected.
    const Case cases[] = {
        {"selected with the focus", [](CListDlg&) {}, 1, ODS_SELECTED | ODS_FOCUS},
        {"another row", [](CListDlg&) {}, 0, 0},
        {"focus elsewhere", [](CListDlg& dlg) { dlg.GetDlgItem(IDC_T_EDIT)->SetFocus(); }, 1,
         ODS_SELECTED},
        {"disabled",
         [](CListDlg& dlg) {
             dlg.GetDlgItem(IDC_T_EDIT)->SetFocus();
             dlg.m_list.EnableWindow(FALSE);
         },
         1, ODS_SELECTED | ODS_DISABLED},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Undoes the previous case before the setup, so the cases do not depend on their order.
        list.EnableWindow(TRUE);
        list.SetFocus();
        k.setup(m_dlg);
        d.PaintRow(IDC_T_LIST, k.nRow);
        EXPECT_EQ(list.m_draws.back().itemState, k.nState);
        EXPECT_EQ(int(list.m_draws.back().itemID), k.nRow);
    }
}

TEST_F(ControlsTest, TheListPaintsTheRowsInViewAndTheFocusOfAnEmptyList) {
    CKeyList& list = m_dlg.m_list;
    // Declared before the device context that draws to it, so it outlives it.
    pelmora::RecordingTarget target;
    CDC dc(&target);

    // Empty: with the focus, one request for item -1 on the first row; without, none.
    list.SetFocus();
    pelmora::AfxPaintListBox(list.m_hWnd, dc);
    ASSERT_EQ(list.m_draws.size(), 1u);
    EXPECT_EQ(int(list.m_draws[0].itemID), -1);
    EXPECT_EQ(list.m_draws[0].itemState, ODS_FOCUS);
    EXPECT_EQ(CRect(list.m_draws[0].rcItem), CRect(0, 0, 148, 16));
    m_dlg.GetDlgItem(IDC_T_EDIT)->SetFocus();
    // Emptied so that the next check counts only the requests of the following paint.
    list.m_draws.clear();
    pelmora::AfxPaintListBox(list.m_hWnd, dc);
    EXPECT_TRUE(list.m_draws.empty());

    // Six rows scrolled by two: rows 2 to 5 fill the client area from its top.
    AddAll();
    // With 6 rows and 4 in view, 2 is the furthest the list can scroll. The rectangles start at 0
    // again, as they follow the view and not the index, and end at 131 because the bar shows.
    list.SetTopIndex(2);
    pelmora::AfxPaintListBox(list.m_hWnd, dc);
    ASSERT_EQ(list.m_draws.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(int(list.m_draws[size_t(i)].itemID), i + 2);
        EXPECT_EQ(CRect(list.m_draws[size_t(i)].rcItem), CRect(0, 16 * i, 131, 16 * (i + 1)));
    }
}

// A control whose window does not exist (yet, or any more) answers every member as a message
// that failed: the list's LB_ERR, the combo box's CB_ERR, no rows, nothing checked.
TEST(ControlsWithoutAWindowTest, AnswerAsAFailedMessage) {
    // Starts with a text so that the failed GetText below can be seen to empty it.
    CString s("kept");
    CListBox list;
    EXPECT_EQ(list.AddString("a"), LB_ERR);
    EXPECT_EQ(list.InsertString(0, "a"), LB_ERR);
    EXPECT_EQ(list.DeleteString(0), LB_ERR);
    // Unlike the selection, a missing window counts as no rows, so a loop up to GetCount simply
    // does nothing.
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.SetCurSel(0), LB_ERR);
    EXPECT_EQ(list.GetItemData(0), DWORD_PTR(LB_ERR));
    EXPECT_EQ(list.SetItemData(0, 1), LB_ERR);
    EXPECT_EQ(list.GetTopIndex(), LB_ERR);
    EXPECT_EQ(list.GetText(0, s), LB_ERR);
    EXPECT_TRUE(s.IsEmpty());
    list.ResetContent();
    CComboBox combo;
    EXPECT_EQ(combo.AddString("a"), CB_ERR);
    EXPECT_EQ(combo.DeleteString(0), CB_ERR);
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.GetLBText(0, s), CB_ERR);
    combo.ResetContent();
    CButton button;
    // The check state lives in the window, so without one the setting is lost and the button reads
    // as unchecked.
    button.SetCheck(BST_CHECKED);
    EXPECT_EQ(button.GetCheck(), int(BST_UNCHECKED));
}

} // namespace
