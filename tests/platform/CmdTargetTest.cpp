/*
 * Checks how a command finds its handler. OnCmdMsg searches the message map of the object's class,
 * then the maps of its bases, and runs the first matching entry on that same object. Dialogs
 * handle their buttons the same way, with OK and Cancel coming from CDialog's own map. The dialog
 * tests call OnInitDialog and OnCmdMsg directly instead of DoModal, so no backend takes part.
 */
#include "platform/CmdTarget.h"
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A base target and a derived one that overrides one command and adds another.
class CTestTarget : public CCmdTarget {
public:
    // Handlers of the base and the derived class append to this one string, so it shows the order
    // in which they ran.
    std::string m_log;
    void OnOpen() { m_log += "base-open;"; }
    void OnClose() { m_log += "base-close;"; }
    virtual void OnVirtual() { m_log += "base-virtual;"; }

    DECLARE_MESSAGE_MAP()
};

class CTestDerivedTarget : public CTestTarget {
public:
    // The name differs from OnClose on purpose for the test: only the map entry for 101 replaces
    // the base's handler, not a C++ override.
    void OnCloseHere() { m_log += "derived-close;"; }
    void OnPrint() { m_log += "derived-print;"; }
    void OnVirtual() override { m_log += "derived-virtual;"; }

    // Gives the class a map of its own; with only the inherited one, commands 101 and 102 would
    // not reach the handlers above.
    DECLARE_MESSAGE_MAP()
};

// The second macro argument names the class whose map is searched next. Command 103 is listed for
// the base only, but its member pointer refers to a virtual function, so on a derived object the
// call still lands in the override.
BEGIN_MESSAGE_MAP(CTestTarget, CCmdTarget)
ON_COMMAND(100, CTestTarget::OnOpen)
ON_COMMAND(101, CTestTarget::OnClose)
ON_COMMAND(103, CTestTarget::OnVirtual)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CTestDerivedTarget, CTestTarget)
ON_COMMAND(101, CTestDerivedTarget::OnCloseHere)
ON_COMMAND(102, CTestDerivedTarget::OnPrint)
END_MESSAGE_MAP()

TEST(CCmdTargetTest, DispatchWalksTheMapThenItsBases) {
    struct Case {
        const char* name;
        bool bDerived;
        UINT nID;
        int nCode;
        BOOL bHandled;
        const char* log;
    };
    // Both the id and the notification code have to match: 100 is handled with CN_COMMAND but not
    // with code 1. For 101 the derived map is searched first and the base's entry is never
    // reached.
    const Case cases[] = {
        {"own entry", false, 100, CN_COMMAND, TRUE, "base-open;"},
        {"base does not see the derived entry", false, 102, CN_COMMAND, FALSE, ""},
        {"base map as fallback", true, 100, CN_COMMAND, TRUE, "base-open;"},
        {"derived entry wins over the base's", true, 101, CN_COMMAND, TRUE, "derived-close;"},
        {"derived only", true, 102, CN_COMMAND, TRUE, "derived-print;"},
        {"virtual handler reaches the override", true, 103, CN_COMMAND, TRUE, "derived-virtual;"},
        {"virtual handler on the base", false, 103, CN_COMMAND, TRUE, "base-virtual;"},
        {"unknown id", true, 999, CN_COMMAND, FALSE, ""},
        {"id zero", true, 0, CN_COMMAND, FALSE, ""},
        {"other notification code", true, 100, 1, FALSE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestTarget base;
        CTestDerivedTarget derived;
        // Always called through the base type, so the map has to be picked by the object's real
        // class.
        CTestTarget& target = c.bDerived ? derived : base;
        EXPECT_EQ(target.OnCmdMsg(c.nID, c.nCode), c.bHandled);
        EXPECT_EQ(target.m_log, c.log);
    }
}

TEST(CCmdTargetTest, HandlersRunOnTheObjectThatReceivedTheCommand) {
    CTestDerivedTarget a;
    CTestDerivedTarget b;
    a.OnCmdMsg(102, CN_COMMAND);
    a.OnCmdMsg(100, CN_COMMAND);
    EXPECT_EQ(a.m_log, "derived-print;base-open;");
    EXPECT_EQ(b.m_log, "");
    // The root class has no entry for 100, so the search ends unhandled.
    CCmdTarget plain;
    EXPECT_FALSE(plain.OnCmdMsg(100, CN_COMMAND));
}

TEST(CCmdTargetTest, FindMessageEntryMatchesIdRanges) {
    // The third and fourth fields are the first and last id, both included. Null handlers will do
    // because these entries are only looked up, not called, and the AfxSig_end row stops the
    // search.
    static const AFX_MSGMAP_ENTRY entries[] = {
        {WM_COMMAND, CN_COMMAND, 200, 209, AfxSig_vv, nullptr},
        {WM_COMMAND, CN_COMMAND, 205, 205, AfxSig_vv, nullptr},
        {0, 0, 0, 0, AfxSig_end, nullptr},
    };
    // A null first member means there is no base map to go on to.
    static const AFX_MSGMAP map = {nullptr, entries};
    EXPECT_EQ(pelmora::AfxFindMessageEntry(&map, WM_COMMAND, CN_COMMAND, 199), nullptr);
    EXPECT_EQ(pelmora::AfxFindMessageEntry(&map, WM_COMMAND, CN_COMMAND, 200), &entries[0]);
    EXPECT_EQ(pelmora::AfxFindMessageEntry(&map, WM_COMMAND, CN_COMMAND, 205), &entries[0])
        << "the first matching entry wins";
    EXPECT_EQ(pelmora::AfxFindMessageEntry(&map, WM_COMMAND, CN_COMMAND, 209), &entries[0]);
    EXPECT_EQ(pelmora::AfxFindMessageEntry(&map, WM_COMMAND, CN_COMMAND, 210), nullptr);
    EXPECT_EQ(pelmora::AfxFindMessageEntry(&map, WM_USER, CN_COMMAND, 200), nullptr);
    // A null map is accepted and simply yields no entry.
    EXPECT_EQ(pelmora::AfxFindMessageEntry(nullptr, WM_COMMAND, CN_COMMAND, 200), nullptr);
}

// A dialog with a button of its own and a data exchange that records its direction.
class CTestDialog : public CDialog {
public:
    CTestDialog() : CDialog(300) {}
    std::string m_log;
    BOOL m_bRefuseOK = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        m_log += pDX->m_bSaveAndValidate ? "save;" : "load;";
        EXPECT_EQ(pDX->m_pDlgWnd, this);
    }
    void OnOK() override {
        // Refusing means returning without the base call, which is what saves the controls and
        // ends the dialog. The member is thus the switch between a dialog that stays open and one
        // that closes.
        if (m_bRefuseOK) {
            m_log += "refused;";
            return;
        }
        CDialog::OnOK();
    }
    void OnApply() { m_log += "apply;"; }

    DECLARE_MESSAGE_MAP()
};

// Only the dialog's own button is listed; IDOK and IDCANCEL are left to CDialog's map.
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_BN_CLICKED(310, CTestDialog::OnApply)
END_MESSAGE_MAP()

TEST(CDialogTest, ButtonsReachTheDialogsHandlers) {
    CTestDialog dlg;
    EXPECT_EQ(dlg.GetTemplateID(), 300u);
    EXPECT_EQ(dlg.GetParent(), nullptr);
    // Initialising moves the members' values to the controls, hence the "load;".
    EXPECT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.m_log, "load;");

    EXPECT_TRUE(dlg.OnCmdMsg(310, BN_CLICKED));
    EXPECT_FALSE(dlg.IsEnded());

    // OK reaches the override through the base's map; a refusal keeps the dialog open.
    dlg.m_bRefuseOK = TRUE;
    EXPECT_TRUE(dlg.OnCmdMsg(IDOK, BN_CLICKED));
    EXPECT_FALSE(dlg.IsEnded());
    dlg.m_bRefuseOK = FALSE;
    EXPECT_TRUE(dlg.OnCmdMsg(IDOK, BN_CLICKED));
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.GetModalResult(), IDOK);
    // The refused click left no "save;", so data is taken only when the dialog really closes with
    // OK.
    EXPECT_EQ(dlg.m_log, "load;apply;refused;save;");
}

TEST(CDialogTest, CancelEndsWithoutTakingTheControls) {
    CTestDialog dlg;
    EXPECT_TRUE(dlg.OnCmdMsg(IDCANCEL, BN_CLICKED));
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.GetModalResult(), IDCANCEL);
    EXPECT_EQ(dlg.m_log, "");

    CTestDialog other;
    // Any code can be the result, and the dialog need not be running.
    other.EndDialog(42);
    EXPECT_EQ(other.GetModalResult(), 42);
}

} // namespace
