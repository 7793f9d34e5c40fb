/*
 * Checks windows and dialogs without a screen: geometry, painting requests, message maps, control
 * wrappers, object lifetimes, focus and the driver that plays the user. Tests work in one of two
 * ways: OpenDialog builds the windows for a scope and the test calls them directly, or a step is
 * handed to a backend first and runs later, inside DoModal. CMapDlg is the common subject; its log
 * and list of default messages show how far each message got. The template module has to be loaded
 * before a dialog is opened, and outlives it by being declared first.
 */
#include "platform/Wnd.h"

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/WndState.h"
#include "platform/headless/ScriptedBackend.h"

#include "Support.h"
#include "TestDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using pelmora::DialogDriver;
using pelmora::ScriptedBackend;
using namespace pelmora::test; // the test dialogs, their ids and helpers

// The test dialog with a message map of every kind of entry; it logs what its handlers and
// its DefWindowProc see.
class CMapDlg : public CDialog {
public:
    // Makes no window yet: m_hWnd stays null until DoModal or AfxCreateDialog builds the template.
    CMapDlg() : CDialog(IDD_TEST) {}
    CKeyList m_list;
    CComboBox m_combo;
    std::string m_log;
    // Receives each message that reaches DefWindowProc, so a message the map has handled is
    // missing here.
    std::vector<UINT> m_defMessages;
    // Makes the Add button open a second dialog from within its handler.
    bool m_bOpenNested = false;

    BOOL OnInitDialog() override {
        // The base call comes first because it runs the data exchange that attaches m_list and
        // m_combo. Logged before it, the list would show as unattached and the combo as having no
        // items.
        BOOL b = CDialog::OnInitDialog();
        CString caption;
        GetWindowText(caption);
        m_log += std::string("init attached=") + (m_list.m_hWnd ? "yes" : "no") +
                 " combo=" + std::to_string(m_combo.GetCount()) +
                 " caption=" + pelmora::AfxToUtf8(caption) + ";";
        return b;
    }

protected:
    // Binds the two members to their controls; no values are exchanged. Controls left out here are
    // reached through GetDlgItem wrappers instead.
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_T_LIST, m_list);
        DDX_Control(pDX, IDC_T_COMBO, m_combo);
    }
    // Notes the message before passing it on, so the order of arrival is kept even if the base
    // sends further messages.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        m_defMessages.push_back(message);
        return CDialog::DefWindowProc(message, wParam, lParam);
    }
    // Lets a test tell a cancel that went through this handler from a run that merely returned
    // IDCANCEL.
    void OnCancel() override {
        m_log += "cancel;";
        CDialog::OnCancel();
    }
    void OnAdd() {
        m_log += "add;";
        if (m_bOpenNested) {
            // DoModal returns only when the nested dialog has ended, so the whole nested run takes
            // place inside the click. IDOK is 1, which gives "nested=1;".
            CDialog nested(IDD_TEST_NESTED, this);
            m_log += "nested=" + std::to_string(nested.DoModal()) + ";";
        }
    }
    // An automatic check box toggles before it notifies, so the log holds the new state: the first
    // click gives 1, the second 0.
    void OnCheck() { m_log += "check" + std::to_string(IsDlgButtonChecked(IDC_T_CHECK)) + ";"; }
    void OnSelChange() { m_log += "sel" + std::to_string(m_list.GetCurSel()) + ";"; }
    void OnDblClk() { m_log += "dbl;"; }
    void OnComboChange() { m_log += "combo" + std::to_string(m_combo.GetCurSel()) + ";"; }
    // The sum shows that both parameters arrive and that the result travels back through
    // SendMessage.
    LRESULT OnFive(WPARAM wParam, LPARAM lParam) {
        m_log += "five;";
        return LRESULT(wParam) + lParam;
    }

    DECLARE_MESSAGE_MAP()
};

// Messages without an entry here go on to CDialog's map and then to DefWindowProc. The edit
// controls have no entry, which the tests use to produce an unhandled WM_COMMAND.
BEGIN_MESSAGE_MAP(CMapDlg, CDialog)
ON_BN_CLICKED(IDC_T_ADD, CMapDlg::OnAdd)
ON_BN_CLICKED(IDC_T_CHECK, CMapDlg::OnCheck)
ON_LBN_SELCHANGE(IDC_T_LIST, CMapDlg::OnSelChange)
ON_LBN_DBLCLK(IDC_T_LIST, CMapDlg::OnDblClk)
ON_CBN_SELCHANGE(IDC_T_COMBO, CMapDlg::OnComboChange)
ON_MESSAGE(WM_USER + 5, CMapDlg::OnFive)
END_MESSAGE_MAP()

// A scripted backend whose failures are collected instead of failing the test.
class CollectingBackend : public ScriptedBackend {
public:
    // The handler keeps the this pointer, so the object must stay where it was constructed.
    CollectingBackend() {
        SetFailureHandler([this](const std::string& what) { m_failures.push_back(what); });
    }
    std::vector<std::string> m_failures;
};

TEST(MulDivTest, RoundsHalfAwayFromZeroAndRefusesWhatCannotBe) {
    struct Case {
        int a, b, c, expected;
    };
    // Halves move away from zero: 30 / 4 = 7.5 gives 8, and 9 / -2 = -4.5 gives -5. A zero
    // divisor, or a quotient that does not fit an int such as INT_MAX * 2, gives -1.
    const Case cases[] = {
        {5, 6, 4, 8},   {-5, 6, 4, -8}, {7, 12, 8, 11},      {6, 12, 8, 9}, {10, -3, 4, -8},
        {9, 1, -2, -5}, {1, 1, 0, -1},  {INT_MAX, 2, 1, -1}, {0, 5, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(WndTest, GeometryComesFromDialogUnitsInExactPixels) {
    // Declared before the dialog so that it is destroyed after it, once the windows built from its
    // templates are gone.
    TestDialogModule dialogs;
    CMapDlg dlg;
    // Edges are mapped one by one, so controls that end at the same dialog unit end at the
    // same pixel.
    CRect rc(5, 5, 105, 53);
    // Both axes scale by 1.5 here and halves round up: 5 becomes 7.5 and then 8, 105 becomes 158,
    // and 53 becomes 80.
    dlg.MapDialogRect(&rc);
    EXPECT_EQ(rc, CRect(8, 8, 158, 80)) << "works before the window exists";

    OpenDialog open(dlg);
    ASSERT_TRUE(open.IsOpen());
    struct Case {
        const char* name;
        int nID;
        CRect rcWindow; // screen
        CRect rcClient;
    };
    // Screen positions are the mapped units plus the client origin of 100: the list's left edge is
    // 8 + 100 = 108. A border or sunken edge takes one pixel from each side of the client area, so
    // 150 x 72 leaves 148 x 70. The closed combo is 22 pixels high whatever height its template
    // gives, since that height includes the dropped list.
    const Case cases[] = {
        {"list with a border", IDC_T_LIST, {108, 108, 258, 180}, {0, 0, 148, 70}},
        {"closed drop-down list", IDC_T_COMBO, {265, 108, 355, 130}, {0, 0, 90, 22}},
        {"edit with a border", IDC_T_EDIT, {265, 138, 325, 156}, {0, 0, 58, 16}},
        {"edit without a border", IDC_T_EDIT2, {265, 160, 325, 178}, {0, 0, 60, 18}},
        {"sunken static", IDC_T_HEADER, {108, 220, 183, 238}, {0, 0, 73, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd* p = dlg.GetDlgItem(c.nID);
        ASSERT_NE(p, nullptr);
        CRect r;
        p->GetWindowRect(&r);
        EXPECT_EQ(r, c.rcWindow);
        p->GetClientRect(&r);
        EXPECT_EQ(r, c.rcClient);
    }
    // The dialog: 200 x 150 units of client area at (100, 100), frame and caption outside.
    CRect r;
    // 200 and 150 units at 1.5 pixels give 300 x 225. Around that client area lie 3 pixels at the
    // left, right and bottom, and 22 at the top.
    dlg.GetClientRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 300, 225));
    dlg.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(97, 78, 403, 328));
}

TEST(WndTest, ScreenAndClientCoordinatesConvertBothWays) {
    TestDialogModule dialogs;
    CMapDlg dlg;
    OpenDialog open(dlg);
    CWnd* pList = dlg.GetDlgItem(IDC_T_LIST);
    CWnd* pHeader = dlg.GetDlgItem(IDC_T_HEADER);

    // The list's window starts at 108, and its client area one pixel further in.
    CPoint pt(0, 0);
    pList->ClientToScreen(&pt);
    EXPECT_EQ(pt, CPoint(109, 109)) << "inside the 1-pixel border";
    pList->ScreenToClient(&pt);
    EXPECT_EQ(pt, CPoint(0, 0));

    // One window's rectangle in another's client coordinates, and back into the dialog's.
    CRect rc;
    pHeader->GetWindowRect(&rc);
    // Subtracts the list's client origin of 109: the header's (108, 220, 183, 238) becomes (-1,
    // 111, 74, 129). Negative values are normal for a window that starts outside the other's
    // client area.
    pList->ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(-1, 111, 74, 129));
    // Adding 109 restores the screen rectangle, and taking off the dialog's origin of 100 leaves
    // (8, 120, 83, 138).
    pList->ClientToScreen(&rc);
    dlg.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(8, 120, 83, 138));

    // The list's own frame seen from its client area: 1 pixel each side.
    CRect w, c;
    pList->GetWindowRect(&w);
    pList->ScreenToClient(&w);
    pList->GetClientRect(&c);
    EXPECT_EQ(w, CRect(-1, -1, 149, 71));
    EXPECT_EQ(c, CRect(0, 0, 148, 70));

    // MoveWindow takes the parent's client coordinates.
    pHeader->MoveWindow(8, 120, 50, 18);
    pHeader->GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(108, 220, 158, 238));
    pHeader->GetClientRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 48, 16));
    // With a null rectangle the call only tells whether anything is waiting to be painted.
    EXPECT_TRUE(pHeader->GetUpdateRect(nullptr)) << "repainted";
}

TEST(WndTest, InvalidRectanglesGatherUntilUpdate) {
    TestDialogModule dialogs;
    CMapDlg dlg;
    OpenDialog open(dlg);
    CWnd* pList = dlg.GetDlgItem(IDC_T_LIST);
    // Clears whatever building the windows left to paint, so that the test starts with nothing
    // pending.
    pList->UpdateWindow();
    CRect rc;
    EXPECT_FALSE(pList->GetUpdateRect(&rc));
    CRect a(0, 16, 148, 32), b(0, 48, 100, 64);
    pList->InvalidateRect(&a);
    EXPECT_TRUE(pList->GetUpdateRect(&rc));
    EXPECT_EQ(rc, a);
    // The pending area is one bounding rectangle, so the gap between the two strips, rows 32 to
    // 47, is included. The FALSE concerns erasing the background and does not alter the area.
    pList->InvalidateRect(&b, FALSE);
    pList->GetUpdateRect(&rc);
    EXPECT_EQ(rc, CRect(0, 16, 148, 64));
    pList->UpdateWindow();
    EXPECT_FALSE(pList->GetUpdateRect(&rc));
    pList->Invalidate();
    pList->GetUpdateRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 148, 70));
}

TEST(WndTest, MessagesGoThroughTheMapAndTheRestReachDefWindowProc) {
    TestDialogModule dialogs;
    TestBackend ui;
    CMapDlg dlg;
    // The list stores the addresses of these keys as its item data, so they have to live as long
    // as its windows do.
    Key a{1, 'a'}, b{2, 'b'};
    // Only hands over the step; it runs when DoModal is called below. Everything it captures by
    // reference must still be alive then.
    ui.RunDialog(IDD_TEST, [&](CDialog& run) {
        ASSERT_EQ(&run, &dlg);
        DialogDriver d(run);
        dlg.m_list.AddString(AsItem(a));
        dlg.m_list.AddString(AsItem(b));
        // Drops what initialising and filling the list recorded, so the expectations cover the
        // user's actions alone.
        dlg.m_log.clear();
        dlg.m_defMessages.clear();

        d.Click(IDC_T_ADD);
        // A double click selects first and then notifies, which gives "sel1;" before "dbl;".
        d.DoubleClickRow(IDC_T_LIST, 1);
        d.Click(IDC_T_CHECK);
        d.Click(IDC_T_CHECK);
        // This text is the second of the two items from the init data, hence index 1 in the log.
        d.PickComboItem(IDC_T_COMBO, "乙");
        EXPECT_EQ(dlg.SendMessage(WM_USER + 5, 2, 3), 5);
        EXPECT_EQ(dlg.m_log, "add;sel1;dbl;check1;check0;combo1;five;");
        EXPECT_TRUE(dlg.m_defMessages.empty()) << "handled messages stop at the map";

        // A message without an entry, and a command without a handler.
        dlg.SendMessage(2025, IDC_T_COLOR, 0x123456);
        // Typing makes the edit notify its parent with a WM_COMMAND that no entry handles, so it
        // follows 2025 into the default list.
        d.Type(IDC_T_EDIT, "x");
        EXPECT_EQ(dlg.m_defMessages, (std::vector<UINT>{2025, WM_COMMAND}));
        // The close box: WM_CLOSE is not in the map; the dialog's class makes it IDCANCEL.
        d.Close();
    });
    // Runs the step above to its end. Closing goes from WM_CLOSE in DefWindowProc to OnCancel,
    // which ends the dialog with IDCANCEL.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_NE(dlg.m_log.find("cancel;"), std::string::npos) << dlg.m_log;
    EXPECT_NE(std::find(dlg.m_defMessages.begin(), dlg.m_defMessages.end(), WM_CLOSE),
              dlg.m_defMessages.end());
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the windows went with the run";
}

TEST(WndTest, DdxControlAttachesAndOtherControlsGetWrappers) {
    TestDialogModule dialogs;
    CMapDlg dlg;
    {
        OpenDialog open(dlg);
        ASSERT_NE(dlg.m_list.m_hWnd, nullptr);
        // The address is compared: a lookup must return the attached member itself, not a wrapper
        // for the same window.
        EXPECT_EQ(dlg.GetDlgItem(IDC_T_LIST), &dlg.m_list);
        EXPECT_EQ(CWnd::FromHandle(dlg.m_list.m_hWnd), &dlg.m_list);
        EXPECT_EQ(dlg.m_list.GetDlgCtrlID(), IDC_T_LIST);
        EXPECT_EQ(dlg.m_list.GetParent(), &dlg);

        CWnd* pEdit = dlg.GetDlgItem(IDC_T_EDIT);
        EXPECT_NE(dynamic_cast<CEdit*>(pEdit), nullptr) << "a wrapper of the control's kind";
        EXPECT_EQ(dlg.GetDlgItem(IDC_T_EDIT), pEdit) << "the same wrapper each time";
        EXPECT_NE(dynamic_cast<CListBox*>(dlg.GetDlgItem(IDC_T_TEXTS)), nullptr);
        EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);

        // A window takes one object; DDX_Control leaves a second one without a window.
        CListBox other;
        // An exchange made by hand, so that DDX_Control can be tried outside DoDataExchange. FALSE
        // is the direction from members to controls.
        CDataExchange dx{FALSE, &dlg};
        // m_list already holds this window, so the newcomer gets nothing and the first attachment
        // stands.
        DDX_Control(&dx, IDC_T_LIST, other);
        EXPECT_EQ(other.m_hWnd, nullptr);
        DDX_Control(&dx, 4242, other);
        EXPECT_EQ(other.m_hWnd, nullptr);

        // An object that goes while its window stays leaves the window to a wrapper.
        {
            // This list was given a wrapper by the earlier lookup, and a named object still takes
            // the wrapper's place. When the object goes out of scope the window stays.
            CListBox texts;
            DDX_Control(&dx, IDC_T_TEXTS, texts);
            ASSERT_EQ(dlg.GetDlgItem(IDC_T_TEXTS), &texts);
        }
        // Looked up afresh, as the old answer would point to the destroyed object. The count of 3
        // shows that the rows belong to the window and not to the object.
        CWnd* pTexts = dlg.GetDlgItem(IDC_T_TEXTS);
        ASSERT_NE(pTexts, nullptr);
        EXPECT_EQ(static_cast<CListBox*>(pTexts)->GetCount(), 3);
    }
    // The inner scope has closed the windows while the dialog object lives on, so its members must
    // be detached and not hold dead handles.
    EXPECT_EQ(dlg.m_list.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_list.GetCount(), 0) << "an object without a window answers safely";
    EXPECT_EQ(dlg.m_list.GetCurSel(), LB_ERR);
}

TEST(WndTest, ADialogObjectThatGoesTakesItsWindowsAlong) {
    TestDialogModule dialogs;
    auto* pDlg = new CMapDlg;
    // OpenDialog is not used here, because its destructor would touch the dialog after the test
    // has deleted it.
    ASSERT_TRUE(pelmora::AfxCreateDialog(*pDlg));
    // The handles are copied now, as the members holding them are gone after the delete.
    // AfxIsWindow must then accept a handle whose window no longer exists.
    HWND hDlg = pDlg->m_hWnd;
    HWND hList = pDlg->m_list.m_hWnd;
    EXPECT_TRUE(pelmora::AfxIsWindow(hDlg));
    EXPECT_EQ(CWnd::GetFocus(), &pDlg->m_list);
    delete pDlg;
    EXPECT_FALSE(pelmora::AfxIsWindow(hDlg));
    EXPECT_FALSE(pelmora::AfxIsWindow(hList));
    // Focus was on a member of the deleted dialog, so it has to be cleared or it would dangle.
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
}

// What a backend that shows the windows hears of them.
class RecordingObserver : public pelmora::WndObserver {
public:
    std::vector<std::string> m_events;
    void WindowChanged(HWND h) override { m_events.push_back("changed " + Id(h)); }
    void WindowInvalidated(HWND h, const RECT&, BOOL) override {
        m_events.push_back("invalid " + Id(h));
    }
    void WindowUpdate(HWND h) override { m_events.push_back("update " + Id(h)); }
    void WindowDestroyed(HWND h) override { m_events.push_back("destroyed " + Id(h)); }

private:
    // Turns a handle into its control id, with 0 for the dialog itself. WindowDestroyed uses it
    // too, so the handle must still lead to a window object when that notice arrives.
    static std::string Id(HWND h) { return std::to_string(CWnd::FromHandle(h)->GetDlgCtrlID()); }
};

TEST(WndTest, TheObserverOfADialogHearsOfItsChanges) {
    TestDialogModule dialogs;
    CMapDlg dlg;
    RecordingObserver observer;
    {
        OpenDialog open(dlg);
        // Set only after building, so creation is not recorded. The observer is declared outside
        // this scope because it is still called while the windows are destroyed.
        pelmora::AfxSetWndObserver(dlg.m_hWnd, &observer);
        dlg.SetDlgItemText(IDC_T_EDIT, "x");
        dlg.GetDlgItem(IDC_T_ADD)->EnableWindow(FALSE);
        dlg.GetDlgItem(IDC_T_ADD)->UpdateWindow();
        // A change of text or state first reports the change and then the area to repaint.
        // UpdateWindow adds a notice of its own.
        EXPECT_EQ(observer.m_events,
                  (std::vector<std::string>{"changed 1103", "invalid 1103", "changed 1107",
                                            "invalid 1107", "update 1107"}));
        observer.m_events.clear();
    }
    // One notice for the dialog covers its controls, which are not reported singly.
    EXPECT_EQ(observer.m_events, (std::vector<std::string>{"destroyed 0"}));
}

TEST(WndTest, TextsStatesAndChecks) {
    TestDialogModule dialogs;
    CMapDlg dlg;
    OpenDialog open(dlg);
    DialogDriver d(dlg);

    // Two characters take four GBK bytes, and window lengths count bytes. The driver's Text
    // converts back to UTF-8.
    dlg.SetDlgItemText(IDC_T_EDIT, pelmora::AfxUtf8("电压"));
    CString s;
    EXPECT_EQ(dlg.GetDlgItemText(IDC_T_EDIT, s), 4) << "GBK bytes";
    EXPECT_EQ(d.Text(IDC_T_EDIT), "电压");
    CWnd* pEdit = dlg.GetDlgItem(IDC_T_EDIT);
    EXPECT_EQ(pEdit->GetWindowTextLength(), 4);
    // Filled with x so that the NUL at index 2 must have been written by the call. A size of 3
    // leaves room for two bytes, here exactly one GBK character.
    char buf[3] = {'x', 'x', 'x'};
    EXPECT_EQ(pEdit->GetWindowText(buf, 3), 2) << "cut to the buffer, with its NUL";
    EXPECT_EQ(buf[2], '\0');
    // Typing replaces the earlier text and does not append to it.
    d.Type(IDC_T_EDIT, "110");
    EXPECT_EQ(d.Text(IDC_T_EDIT), "110");
    EXPECT_EQ(d.Caption(), "测试对话框");

    CWnd* pAdd = dlg.GetDlgItem(IDC_T_ADD);
    // The result tells about the state before the call: nonzero if the window was disabled.
    EXPECT_FALSE(pAdd->EnableWindow(FALSE)) << "was enabled";
    EXPECT_TRUE(pAdd->EnableWindow(FALSE)) << "was disabled";
    EXPECT_FALSE(d.IsEnabled(IDC_T_ADD));
    EXPECT_TRUE(pAdd->EnableWindow(TRUE));
    EXPECT_TRUE(d.IsEnabled(IDC_T_ADD));

    // ShowWindow also answers with the earlier state, nonzero if the window was visible.
    EXPECT_TRUE(pAdd->ShowWindow(SW_HIDE)) << "was visible";
    EXPECT_FALSE(d.IsVisible(IDC_T_ADD));
    EXPECT_FALSE(pAdd->ShowWindow(SW_SHOW));
    // The button's own state stays shown; the driver also asks whether its dialog is visible.
    dlg.ShowWindow(SW_HIDE);
    EXPECT_FALSE(d.IsVisible(IDC_T_ADD)) << "hidden with its dialog";
    dlg.ShowWindow(SW_SHOW);

    // Sets the mark directly, without a click. The click further down starts from checked and
    // therefore ends unchecked.
    dlg.CheckDlgButton(IDC_T_CHECK, BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_T_CHECK), BST_CHECKED);
    EXPECT_TRUE(d.IsChecked(IDC_T_CHECK));
    EXPECT_EQ(static_cast<CButton*>(dlg.GetDlgItem(IDC_T_CHECK))->GetButtonStyle(),
              UINT(BS_AUTOCHECKBOX));
    d.Click(IDC_T_CHECK);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_T_CHECK), BST_UNCHECKED) << "a click toggles it";
    dlg.CheckDlgButton(IDC_T_ADD, BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_T_ADD), BST_UNCHECKED) << "a push button has no check";
}

TEST(WndTest, FocusStartsAtTheFirstTabStopAndComesBackAfterANestedDialog) {
    TestDialogModule dialogs;
    TestBackend ui;
    CMapDlg dlg;
    dlg.m_bOpenNested = true;
    // Both dialogs and the message box are scripted before DoModal starts, since nothing after
    // that call runs until the outer dialog has ended.
    ui.RunDialog(IDD_TEST,
                 [&](CDialog&) {
                     DialogDriver d(dlg);
                     EXPECT_EQ(CWnd::GetFocus(), &dlg.m_list);
                     CWnd* pEdit = dlg.GetDlgItem(IDC_T_EDIT);
                     // SetFocus returns the window that had the focus before. Moving it to the
                     // edit makes the later check meaningful: focus must come back to the clicked
                     // button, neither to the edit nor to the first tab stop.
                     EXPECT_EQ(pEdit->SetFocus(), &dlg.m_list);
                     EXPECT_EQ(CWnd::GetFocus(), pEdit);
                     dlg.m_log.clear();
                     d.Click(IDC_T_ADD);
                     EXPECT_EQ(dlg.m_log, "add;nested=1;") << "the nested step ran in the click";
                     EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_T_ADD));
                     // Enter presses the default button, so the outer run returns IDOK.
                     d.PressEnter();
                 })
        .RunDialog(IDD_TEST_NESTED,
                   [&](CDialog& nested) {
                       DialogDriver n(nested);
                       EXPECT_EQ(n.Caption(), "nested");
                       EXPECT_EQ(nested.GetParent(), &dlg);
                       // The nested template has a single control, its OK button, which is
                       // therefore the first tab stop.
                       EXPECT_EQ(CWnd::GetFocus(), nested.GetDlgItem(IDOK));
                       n.PressEnter();
                   })
        .AnswerMessageBox(IDOK, "after");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
    // Takes the scripted answer, which shows that the backend still serves the program after both
    // dialogs have gone.
    AfxMessageBox("after");
    // Dialogs are listed in the order they opened, the outer one first although it ends last.
    EXPECT_EQ(ui.Dialogs(), (std::vector<UINT>{IDD_TEST, IDD_TEST_NESTED}));
}

TEST(WndTest, TheConsoleBackendBuildsAndInitialisesThenCancelsAtOnce) {
    TestDialogModule dialogs;
    CMapDlg dlg;
    // No scripted backend is set up in this test, so no step drives the dialog and DoModal comes
    // back by itself.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The two combo items come from the template's init data, so that data was applied before
    // OnInitDialog. The log has no "cancel;", so the run ended without going through OnCancel.
    EXPECT_EQ(dlg.m_log, "init attached=yes combo=2 caption=测试对话框;")
        << "initialisation ran on the built controls, and no handler after it";
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(WndTest, ATemplateThatNoModuleHasRunsNothing) {
    CollectingBackend ui;
    CMapDlg dlg;
    // No TestDialogModule is loaded here, so the template id leads nowhere. The result is -1,
    // which differs from every button id, and OnInitDialog never runs.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(dlg.m_log.empty());
    EXPECT_TRUE(ui.Dialogs().empty());
    // A missing template is an ordinary result for the caller and not a failure of the script.
    EXPECT_TRUE(ui.m_failures.empty());
}

TEST(DialogDriverTest, ActionsAUserCouldNotTakeFail) {
    TestDialogModule dialogs;
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // they get the dialog and driver as arguments.
        void (*act)(CMapDlg&, DialogDriver&);
        const char* failure;
    };
    // Each expected text is a part of the message. Row 0 is already past the end because nothing
    // has been added to the list. After EndDialog the windows still exist within the case, yet the
    // driver refuses to act on them.
    const Case cases[] = {
        {"missing control", [](CMapDlg&, DialogDriver& d) { d.Click(4242); }, "no control 4242"},
        {"disabled button",
         [](CMapDlg& dlg, DialogDriver& d) {
             dlg.GetDlgItem(IDC_T_ADD)->EnableWindow(FALSE);
             d.Click(IDC_T_ADD);
         },
         "control 1107 is disabled"},
        {"hidden button",
         [](CMapDlg& dlg, DialogDriver& d) {
             dlg.GetDlgItem(IDC_T_ADD)->ShowWindow(SW_HIDE);
             d.Click(IDC_T_ADD);
         },
         "control 1107 is hidden"},
        {"typing into a button", [](CMapDlg&, DialogDriver& d) { d.Type(IDC_T_ADD, "x"); },
         "is not an edit"},
        {"row past the end", [](CMapDlg&, DialogDriver& d) { d.SelectRow(IDC_T_LIST, 0); },
         "list 1101 has no row 0"},
        {"unknown combo text",
         [](CMapDlg&, DialogDriver& d) { d.PickComboItem(IDC_T_COMBO, "丙"); },
         "has no item \"丙\""},
        {"colour of a plain button", [](CMapDlg&, DialogDriver& d) { d.ChooseColor(IDC_T_ADD, 0); },
         "is not a colour picker"},
        {"click after the end",
         [](CMapDlg& dlg, DialogDriver& d) {
             dlg.EndDialog(IDOK);
             d.Click(IDOK);
         },
         "used after the dialog ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend for each case keeps the failure count at one and lets no message carry
        // over from the case before.
        CollectingBackend ui;
        CMapDlg dlg;
        OpenDialog open(dlg);
        DialogDriver d(dlg);
        // Removes the entry that OnInitDialog wrote, so that any text left at the end came from
        // the refused action.
        dlg.m_log.clear();
        c.act(dlg, d);
        // Exactly one failure: an action has to stop at its first complaint. The ASSERT also
        // guards the access to element 0.
        ASSERT_EQ(ui.m_failures.size(), 1u);
        EXPECT_NE(ui.m_failures[0].find(c.failure), std::string::npos) << ui.m_failures[0];
        EXPECT_TRUE(dlg.m_log.empty()) << "nothing reached the dialog: " << dlg.m_log;
    }
}

} // namespace
