/*
 * Checks the two headless user-interface backends through the calls application code makes:
 * AfxMessageBox, DoModal and wait cursors. A ConsoleBackend prints the box text to stderr and
 * answers by itself, while a ScriptedBackend works through a queue of expected boxes and dialogs
 * and records what was shown. Both are reached through the one current backend that
 * AfxGetUiBackend returns. Constructing a scripted backend installs it and destroying it puts the
 * previous one back, so scope decides which backend a call meets. Steps must be queued before the
 * code that uses them runs, and steps left over at destruction are reported as a failure.
 */
#include "platform/CmdTarget.h"
#include "platform/Dialog.h"
#include "platform/UiBackend.h"
#include "platform/headless/ConsoleBackend.h"
#include "platform/headless/ScriptedBackend.h"

#include "Support.h"
#include "TestDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pelmora::ConsoleBackend;
using pelmora::ScriptedBackend;
using pelmora::test::TestBackend;
using pelmora::test::TestDialogModule;

// A dialog that records what happened to it.
class CLogDialog : public CDialog {
public:
    explicit CLogDialog(UINT nID = 300) : CDialog(nID) {}
    std::string m_log;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // The flag is true when values go from the controls to the members, so a dialog closed
        // with OK logs "load;save;" and a cancelled one has no "save;".
        m_log += pDX->m_bSaveAndValidate ? "save;" : "load;";
    }
    void OnCancel() override {
        // Logged ahead of the base handler, which is still needed because it ends the dialog with
        // IDCANCEL.
        m_log += "cancel;";
        CDialog::OnCancel();
    }
};

// A scripted backend whose failures are collected instead of failing the test.
class CollectingBackend : public ScriptedBackend {
public:
    CollectingBackend() {
        // Without a handler a failure aborts the process, as the death test below shows. With one
        // the code under test runs on, so a case can check both the message and the answer given
        // after it.
        SetFailureHandler([this](const std::string& what) { m_failures.push_back(what); });
    }
    std::vector<std::string> m_failures;
};

TEST(ConsoleBackendTest, PrintsTheBoxAsUtf8AndGivesTheSafeAnswer) {
    struct Case {
        const char* name;
        UINT nType;
        int nAnswer;
    };
    // The expected answer is Cancel where the box has it, No for Yes/No, Abort for
    // Abort/Retry/Ignore, and OK only where it is the sole button. Icon bits must not disturb the
    // choice: MB_YESNO | MB_ICONQUESTION is 0x24, and its button part is still 4, MB_YESNO.
    const Case cases[] = {
        {"OK", MB_OK, IDOK},
        {"OK with an icon", MB_OK | MB_ICONEXCLAMATION, IDOK},
        {"OK/Cancel", MB_OKCANCEL, IDCANCEL},
        {"Yes/No", MB_YESNO, IDNO},
        {"Yes/No with a question", MB_YESNO | MB_ICONQUESTION, IDNO},
        {"Yes/No/Cancel", MB_YESNOCANCEL, IDCANCEL},
        {"Abort/Retry/Ignore", MB_ABORTRETRYIGNORE, IDABORT},
        {"Retry/Cancel", MB_RETRYCANCEL, IDCANCEL},
    };
    ConsoleBackend console;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing starts anew for each case, because GetCapturedStderr both returns the text and
        // ends the capture, and two captures cannot overlap.
        testing::internal::CaptureStderr();
        int nAnswer = console.MessageBox(pelmora::AfxUtf8("电压等级 10kV"), c.nType);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "电压等级 10kV\n");
        EXPECT_EQ(nAnswer, c.nAnswer);
        EXPECT_EQ(pelmora::AfxSafeAnswer(c.nType), c.nAnswer);
    }
    // Bytes that are not GBK still print, as the replacement character.
    testing::internal::CaptureStderr();
    // 0xFF cannot begin a GBK character, so it comes out as U+FFFD, three bytes in UTF-8, while
    // the "a" before it is kept.
    console.MessageBox(CString("a\xFF"), MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a\xEF\xBF\xBD\n");
}

TEST(ConsoleBackendTest, IsInForceUntilAnotherIsInstalled) {
    // An assertion, since the rest of the test makes sense only if no other backend is installed
    // at this point.
    ASSERT_NE(dynamic_cast<ConsoleBackend*>(&pelmora::AfxGetUiBackend()), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox(pelmora::AfxUtf8("无法保存"), MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "无法保存\n");

    ScriptedBackend scripted;
    EXPECT_EQ(&pelmora::AfxGetUiBackend(), &scripted);
    ConsoleBackend other;
    // Unlike a scripted backend, a console backend does not install itself: the previous one
    // returned here is still the scripted one, although `other` already exists.
    EXPECT_EQ(pelmora::AfxSetUiBackend(&other), &scripted);
    EXPECT_EQ(&pelmora::AfxGetUiBackend(), &other);
    // Null selects a console backend other than the local one. Doing this before the test ends
    // keeps the current backend from being a destroyed local.
    EXPECT_EQ(pelmora::AfxSetUiBackend(nullptr), &other);
    EXPECT_NE(dynamic_cast<ConsoleBackend*>(&pelmora::AfxGetUiBackend()), nullptr);
    EXPECT_NE(&pelmora::AfxGetUiBackend(), &other);
    // Wait cursors do nothing on the console.
    CWaitCursor wait;
}

TEST(ConsoleBackendTest, DialogsEndAtOnceWithCancel) {
    TestDialogModule dialogs;
    CLogDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.GetModalResult(), IDCANCEL);
    // Only the missing "save;" is required; whether the dialog logged a load or a cancel is left
    // open.
    EXPECT_EQ(dlg.m_log.find("save;"), std::string::npos) << "nothing was taken from controls";
}

TEST(ScriptedBackendTest, AnswersBoxesInOrderAndRecordsThem) {
    TestBackend ui;
    // A step holds the answer, then the expected text and style, and whatever is left out matches
    // anything. The second step accepts any box, and the third skips the text with std::nullopt
    // but insists on MB_OK.
    ui.AnswerMessageBox(IDYES, "第一", MB_YESNO | MB_ICONQUESTION)
        .AnswerMessageBox(IDNO)
        .AnswerMessageBox(IDOK, std::nullopt, MB_OK);
    EXPECT_EQ(ui.PendingSteps(), 3);
    EXPECT_EQ(AfxMessageBox(pelmora::AfxUtf8("第一"), MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(AfxMessageBox("second", MB_YESNOCANCEL), IDNO);
    // No style is passed, so this also shows that the default is MB_OK, which the third step
    // demands.
    EXPECT_EQ(AfxMessageBox("third"), IDOK);
    EXPECT_EQ(ui.PendingSteps(), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 3u);
    // Recorded texts are UTF-8, so they compare with plain literals although the box was given a
    // converted CString.
    EXPECT_EQ(ui.MessageBoxes()[0].text, "第一");
    EXPECT_EQ(ui.MessageBoxes()[0].nType, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(ui.MessageBoxes()[0].nAnswer, IDYES);
    EXPECT_EQ(ui.MessageBoxes()[1].text, "second");
    EXPECT_EQ(ui.MessageBoxes()[2].nAnswer, IDOK);
}

TEST(ScriptedBackendTest, ABoxFromTheStringTableShowsItsText) {
    TestBackend ui;
    // The framework's own prompt; an unknown number shows an empty box.
    ui.AnswerMessageBox(IDOK, "无法打开文件", MB_ICONEXCLAMATION).AnswerMessageBox(IDOK, "");
    // There is no EXPECT here because the queued steps do the checking: a box with another text or
    // style goes to the failure handler.
    AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC, MB_ICONEXCLAMATION);
    AfxMessageBox(49999);
}

TEST(ScriptedBackendTest, MismatchesAndSurprisesGoToTheFailureHandler) {
    TestDialogModule dialogs;
    // The script queues steps and act then provokes the failure. Both are plain function pointers,
    // so the lambdas in the table cannot capture anything.
    struct Case {
        const char* name;
        void (*script)(ScriptedBackend&);
        void (*act)();
        const char* failure; // part of the one failure expected
    };
    // Each row has to cause exactly one failure and leave the queue empty. A box with the wrong
    // text or style still uses up its step, while a box or dialog of the wrong kind or number
    // leaves the step for the one that is due. The style message shows raw numbers: MB_OKCANCEL is
    // 1 and MB_OK is 0.
    const Case cases[] = {
        {"unexpected box", [](ScriptedBackend&) {},
         [] { EXPECT_EQ(AfxMessageBox("surprise", MB_YESNO), IDNO) << "the safe answer"; },
         "unexpected message box: \"surprise\""},
        {"wrong text", [](ScriptedBackend& ui) { ui.AnswerMessageBox(IDOK, "expected"); },
         [] { EXPECT_EQ(AfxMessageBox("shown"), IDOK); }, "expected \"expected\""},
        {"wrong style", [](ScriptedBackend& ui) { ui.AnswerMessageBox(IDOK, "x", MB_OK); },
         [] { AfxMessageBox("x", MB_OKCANCEL); }, "has style 1, expected 0"},
        {"box where a dialog is due",
         [](ScriptedBackend& ui) { ui.RunDialog(300, nullptr).AnswerMessageBox(IDOK); },
         [] {
             // This box fails and leaves both steps queued; the dialog then takes the first and
             // "late" the second, so there is one failure and nothing pending.
             AfxMessageBox("early");
             CLogDialog dlg;
             dlg.DoModal();
             AfxMessageBox("late");
         },
         "unexpected message box: \"early\""},
        {"unexpected dialog", [](ScriptedBackend&) {},
         [] {
             CLogDialog dlg(301);
             EXPECT_EQ(dlg.DoModal(), IDCANCEL);
         },
         "unexpected dialog 301"},
        {"other dialog than due", [](ScriptedBackend& ui) { ui.RunDialog(302, nullptr); },
         [] {
             CLogDialog dlg(301);
             dlg.DoModal();
             CLogDialog due(302);
             due.DoModal();
         },
         "unexpected dialog 301"},
        {"wait cursor ended too often", [](ScriptedBackend&) {},
         [] {
             CCmdTarget target;
             // The depth goes to 1, back to 0 with the first end, and the second end is the one
             // reported.
             target.BeginWaitCursor();
             target.EndWaitCursor();
             target.EndWaitCursor();
         },
         "wait cursor removed more often than shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectingBackend ui;
        c.script(ui);
        c.act();
        // Asserted, because the next line reads element 0.
        ASSERT_EQ(ui.m_failures.size(), 1u);
        EXPECT_NE(ui.m_failures[0].find(c.failure), std::string::npos) << ui.m_failures[0];
        EXPECT_EQ(ui.PendingSteps(), 0);
    }
}

TEST(ScriptedBackendTest, UnusedStepsFailWhenTheBackendGoes) {
    std::vector<std::string> failures;
    pelmora::UiBackend* pBefore = &pelmora::AfxGetUiBackend();
    {
        ScriptedBackend ui;
        // The report comes from the destructor at the end of this block, so the vector it is
        // written to is declared outside.
        ui.SetFailureHandler([&](const std::string& what) { failures.push_back(what); });
        // Two unused steps give a single failure that states their count, not one failure each.
        ui.AnswerMessageBox(IDOK).RunDialog(300, nullptr);
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("2 queued step(s) never used"), std::string::npos) << failures[0];
    EXPECT_EQ(&pelmora::AfxGetUiBackend(), pBefore) << "the previous backend is back";
}

TEST(ScriptedBackendDeathTest, WithoutAHandlerAFailureAborts) {
    // The statement runs in a child process, so neither the abort nor the backend installed there
    // touches the other tests. The pattern is matched against what the child wrote to stderr.
    EXPECT_DEATH(
        {
            ScriptedBackend ui;
            AfxMessageBox("nobody expects this");
        },
        "unexpected message box: \"nobody expects this\"");
}

TEST(ScriptedBackendTest, DialogScriptsRunAfterInitAndTakeNestedSteps) {
    TestDialogModule dialogs;
    TestBackend ui;
    int nAnswerInside = 0;
    // Steps are queued in the order they fall due, not by nesting. The "删除？" box appears while the
    // dialog is open, yet its step follows RunDialog, because the dialog's own step is taken
    // before its script runs.
    ui.AnswerMessageBox(IDOK, "before")
        .RunDialog(300,
                   [&](CDialog& dlg) {
                       EXPECT_EQ(static_cast<CLogDialog&>(dlg).m_log, "load;");
                       nAnswerInside = AfxMessageBox(pelmora::AfxUtf8("删除？"), MB_YESNO);
                       // Stands for a click on OK: it saves the controls and ends the dialog, so
                       // DoModal returns IDOK.
                       dlg.OnCmdMsg(IDOK, BN_CLICKED);
                   })
        .AnswerMessageBox(IDYES, "删除？", MB_YESNO)
        .AnswerMessageBox(IDOK, "after");
    AfxMessageBox("before");
    CLogDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(nAnswerInside, IDYES);
    EXPECT_EQ(dlg.m_log, "load;save;");
    AfxMessageBox("after");
    EXPECT_EQ(ui.Dialogs(), (std::vector<UINT>{300}));
    ASSERT_EQ(ui.MessageBoxes().size(), 3u);
    EXPECT_EQ(ui.MessageBoxes()[1].text, "删除？");
}

TEST(ScriptedBackendTest, ADialogLeftOpenIsCancelled) {
    TestDialogModule dialogs;
    TestBackend ui;
    // Three ways a script can finish: it does nothing, there is none, or it ends the dialog
    // itself. The first two are cancelled by the backend; the third keeps its own result, 7, and
    // never passes through OnCancel.
    ui.RunDialog(300, [](CDialog&) {}).RunDialog(301, nullptr).RunDialog(302, [](CDialog& dlg) {
        dlg.EndDialog(7);
    });
    CLogDialog first;
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    EXPECT_EQ(first.m_log, "load;cancel;") << "ended through its Cancel handler";
    CLogDialog second(301);
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    CLogDialog third(302);
    EXPECT_EQ(third.DoModal(), 7);
    EXPECT_EQ(third.m_log, "load;");
    // The same dialog object runs again from the start.
    ui.RunDialog(300, [](CDialog& dlg) { dlg.OnCmdMsg(IDOK, BN_CLICKED); });
    EXPECT_EQ(first.DoModal(), IDOK);
    // Every dialog run is recorded in order, including the one with a null script and the second
    // run of 300.
    EXPECT_EQ(ui.Dialogs(), (std::vector<UINT>{300, 301, 302, 300}));
}

TEST(ScriptedBackendTest, CountsWaitCursors) {
    TestBackend ui;
    {
        // Depth here goes 1, 2 with the inner cursor, 1 after its scope, 2 with the target's and 0
        // at the end. The shown count only grows, to 3, until Clear resets it.
        CWaitCursor outer;
        EXPECT_EQ(ui.WaitCursorDepth(), 1);
        {
            CWaitCursor inner;
            EXPECT_EQ(ui.WaitCursorDepth(), 2);
        }
        CCmdTarget target;
        target.BeginWaitCursor();
        EXPECT_EQ(ui.WaitCursorDepth(), 2);
        target.EndWaitCursor();
    }
    EXPECT_EQ(ui.WaitCursorShown(), 3);
    EXPECT_EQ(ui.WaitCursorDepth(), 0);
    ui.Clear();
    EXPECT_EQ(ui.WaitCursorShown(), 0);
}

TEST(ScriptedBackendTest, NestedBackendsRestoreEachOther) {
    TestBackend outer;
    {
        TestBackend inner;
        EXPECT_EQ(&pelmora::AfxGetUiBackend(), &inner);
        inner.AnswerMessageBox(IDOK, "inner");
        AfxMessageBox("inner");
    }
    EXPECT_EQ(&pelmora::AfxGetUiBackend(), &outer);
    outer.AnswerMessageBox(IDOK, "outer");
    AfxMessageBox("outer");
    // The "inner" box was recorded by the inner backend alone.
    EXPECT_EQ(outer.MessageBoxes().size(), 1u);
}

} // namespace
