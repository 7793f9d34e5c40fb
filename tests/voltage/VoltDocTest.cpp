/*
 * Tests how a voltage document picks colours and widths, when it asks the user about a voltage
 * that no range covers, and how it loads and saves its table. A TestBackend plays the user:
 * answers to message boxes and dialog callbacks are queued first, then consumed when a query or
 * file call raises the box. Ranges are put straight into the document's array or come from the
 * byte image kTwoRanges, which also serves as the expected output of a save. The countdown, ask
 * flag and colour switch decide between asking, staying silent and giving black.
 */
#include "voltage/VoltDoc.h"
#include "editor/VoltColorDlg.h"
#include "platform/File.h"

#include "Support.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

using pelmora::test::InTempDir;
using pelmora::test::ReadBytes;
using pelmora::test::TempDir;
using pelmora::test::TestBackend;
using pelmora::test::WriteBytes;
using Bytes = std::vector<unsigned char>;

constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION;

// Takes the voltage as text so that the expected rounding is spelled out by the test and not
// computed the same way as in the document.
std::string Question(const char* kv) {
    return std::string("电压等级 (") + kv + "kV) 不存在，您想输入它吗？";
}

// The row goes straight into the array, so the document's modified flag is not touched here. Tests
// that need the flag set it themselves or go through the dialog's m_bChanged.
void AddRange(CVoltDoc& doc, float upper, float lower, COLORREF cr, int width = 1) {
    auto* p = new CVoltage;
    p->m_fUpper = upper;
    p->m_fLower = lower;
    p->m_crColor = cr;
    p->m_nWidth = width;
    doc.m_voltages.Add(p);
}

// A file of the given colours and 110/66/0x0000FF/2 and 220/220/0x00FF00/3.
const Bytes kTwoRanges = {
    0x17, 0x12, 0x98, 0xBD,                                                             // magic
    0x00, 0x00, 0xFF, 0x00,                                                             // DC colour
    0x80, 0x80, 0x80, 0x00,                                                             // default
    0x02, 0x00, 0x00, 0x00,                                                             // count 2
    0x00, 0x00, 0xDC, 0x42, 0x00, 0x00, 0x84, 0x42, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x00, // 110/66
    0x00, 0x00, 0x5C, 0x43, 0x00, 0x00, 0x5C, 0x43, 0x00, 0xFF, 0x00, 0x00, 0x03, 0x00, // 220
};

// Each query answered No costs one count, from 5 down to 1, and yields the default colour. At 0
// the same query gives that colour without a box.
TEST(CVoltDocTest, NewDocumentAsksFiveTimesThenAnswersDefault) {
    TestBackend ui;
    CVoltDoc doc;
    EXPECT_EQ(doc.GetDCColor(), 0x0000FFu);
    // A width query for an uncovered voltage falls back to 1 and asks nothing: no answer is queued
    // yet.
    EXPECT_EQ(doc.GetVoltageWidth(110.0f), 1);
    for (int i = 5; i > 0; --i) {
        EXPECT_EQ(doc.IsWarning(), i);
        ui.AnswerMessageBox(IDNO, Question("13.8"), kQuestion);
        EXPECT_EQ(doc.GetVoltageColor(13.8f), 0xC0C0C0u);
    }
    EXPECT_EQ(doc.IsWarning(), 0);
    EXPECT_EQ(doc.GetVoltageColor(13.8f), 0xC0C0C0u); // silent from now on
    EXPECT_EQ(ui.MessageBoxes().size(), 5u);
    EXPECT_FALSE(doc.IsModified());
}

// The voltage is rounded, not cut: 0.38 is shown as 0.4. A negative voltage is asked about like
// any other uncovered one.
TEST(CVoltDocTest, QuestionShowsTheVoltageWithOneDecimal) {
    struct Case {
        float kv;
        const char* shown;
    } cases[] = {{13.8f, "13.8"}, {110.0f, "110.0"}, {0.38f, "0.4"}, {-5.0f, "-5.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TestBackend ui;
        CVoltDoc doc;
        ui.AnswerMessageBox(IDNO, Question(c.shown), kQuestion);
        doc.GetVoltageColor(c.kv);
    }
}

// The colour switch is tested before the range lookup and before the question, so a covered 110
// kV, an uncovered 13.8 kV and the DC colour all come out as 0 and the countdown stays at 5.
// Widths ignore the switch.
TEST(CVoltDocTest, ColouringOffGivesBlackWithoutAsking) {
    TestBackend ui; // any box would fail the test
    CVoltDoc doc;
    AddRange(doc, 110, 66, 0x123456, 3);
    doc.SetColorVolt(FALSE);
    EXPECT_EQ(doc.GetVoltageColor(110.0f), 0u);
    EXPECT_EQ(doc.GetVoltageColor(13.8f), 0u);
    EXPECT_EQ(doc.GetDCColor(), 0u);
    EXPECT_EQ(doc.IsWarning(), 5);
    EXPECT_EQ(doc.GetVoltageWidth(100.0f), 3);
    // The switch keeps the number it is given, and a nonzero value other than TRUE also turns
    // colouring on.
    doc.SetColorVolt(7);
    EXPECT_EQ(doc.IsColorVolt(), 7);
    EXPECT_EQ(doc.GetVoltageColor(100.0f), 0x123456u);
}

TEST(CVoltDocTest, CountdownIsStoredAsGivenAndOnlyComparedWithZero) {
    TestBackend ui;
    CVoltDoc doc;
    // Zero silences the question at once, so no answer is queued for this query.
    doc.SetWarning(0);
    EXPECT_EQ(doc.GetVoltageColor(1.0f), 0xC0C0C0u);
    // A negative countdown moves away from zero and so keeps asking: three questions take it from
    // -1 to -4.
    doc.SetWarning(-1);
    for (int i = 0; i < 3; ++i)
        ui.AnswerMessageBox(IDNO);
    for (int i = 0; i < 3; ++i)
        doc.GetVoltageColor(1.0f);
    EXPECT_EQ(doc.IsWarning(), -4);
    // The lowest value wraps instead of overflowing.
    doc.SetWarning(INT_MIN);
    ui.AnswerMessageBox(IDNO);
    doc.GetVoltageColor(1.0f);
    EXPECT_EQ(doc.IsWarning(), INT_MAX);
}

// A host repaints behind the question box and so queries again while the box is up: each
// nested query gets the default colour, asks nothing and leaves the countdown alone, whatever
// the countdown and the answer; only the outer question counts.
TEST(CVoltDocTest, QueriesWhileTheQuestionIsUpDoNotAskAgain) {
    struct Case {
        const char* name;
        int nWarning;
        int nAnswer;
        int nAfter;
    };
    const Case kCases[] = {
        {"CountingDownAnsweredNo", 5, IDNO, 4},
        {"AskingWithoutEndAnsweredNo", -1, IDNO, -2},
        {"LastQuestionAnsweredYes", 1, IDYES, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestBackend ui;
        CVoltDoc doc;
        AddRange(doc, 110, 66, 0x123456);
        doc.SetWarning(c.nWarning);
        // The callback runs while the box is still up. Its uncovered queries go from 13.8 to 13.8
        // + 49 = 62.8 kV, which stays below the range's lower limit of 66, so each must get the
        // default colour; 110 kV still gets its range's colour.
        ui.AnswerMessageBox(c.nAnswer, Question("13.8"), kQuestion, [&] {
            for (int i = 0; i < 50; ++i) {
                EXPECT_EQ(doc.GetVoltageColor(13.8f + float(i)), 0xC0C0C0u);
                EXPECT_EQ(doc.GetVoltageColor(110.0f), 0x123456u);
            }
            // The count is still the old one here, so it is taken off after the box has been
            // answered, not before it is shown.
            EXPECT_EQ(doc.IsWarning(), c.nWarning);
        });
        // Yes leads on to the dialog, where nested queries must stay silent as well. It is
        // cancelled with no range entered, so the outer query still ends with the default colour.
        if (c.nAnswer == IDYES)
            ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
                EXPECT_EQ(doc.GetVoltageColor(13.8f), 0xC0C0C0u);
                dlg.EndDialog(IDCANCEL);
            });
        EXPECT_EQ(doc.GetVoltageColor(13.8f), 0xC0C0C0u);
        EXPECT_EQ(doc.IsWarning(), c.nAfter);
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
        // Once the box is gone, the next query asks again while the countdown allows.
        if (c.nAfter != 0) {
            // This fails if the document forgets to allow questions again after the outer one has
            // ended.
            ui.AnswerMessageBox(IDNO, Question("13.8"), kQuestion);
            doc.GetVoltageColor(13.8f);
            EXPECT_EQ(doc.IsWarning(), c.nAfter - 1);
        }
    }
}

// The user answers Yes; inside the dialog the host repaints (a nested query, answered with
// the default colour and no question), the user enters a covering range and closes the
// dialog with `result`.
void EnterRangeAndClose(TestBackend& ui, CVoltDoc& doc, int result) {
    ui.AnswerMessageBox(IDYES, Question("13.8"), kQuestion);
    // The callback runs later, when the test makes its query, so the result is captured by value;
    // a reference to this function's parameter would dangle by then.
    ui.RunDialog(IDD_VOLTCOLOR, [&doc, result](CDialog& dlg) {
        auto& colorDlg = static_cast<CVoltColorDlg&>(dlg);
        EXPECT_EQ(colorDlg.m_pDoc, &doc);
        EXPECT_FALSE(doc.m_bAskEnabled);
        // This query has to come before AddRange: the new 15/10 range covers 13.8 kV and would
        // give 0x00AA00 without needing a question.
        EXPECT_EQ(doc.GetVoltageColor(13.8f), 0xC0C0C0u);
        AddRange(doc, 15, 10, 0x00AA00);
        // The flag tells the document that the table changed, as the row added directly to the
        // array does not. Without it the document would not become modified.
        colorDlg.m_bChanged = TRUE;
        dlg.EndDialog(result);
    });
}

// One call asks, runs the dialog and looks the voltage up again, so the caller gets the new colour
// at once. A Yes costs one count just as a No does, leaving 4.
TEST(CVoltDocTest, YesOpensTheDialogAndCloseGivesTheNewColour) {
    TestBackend ui;
    CVoltDoc doc;
    EnterRangeAndClose(ui, doc, IDOK);
    EXPECT_EQ(doc.GetVoltageColor(13.8f), 0x00AA00u);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.m_bAskEnabled);
    EXPECT_EQ(doc.IsWarning(), 4);
}

// The range entered stays in the document however the dialog ends, so Esc reports the change
// too, and the same call gives the range's colour.
TEST(CVoltDocTest, EscapeAfterEnteringTheRangeGivesTheNewColourToo) {
    TestBackend ui;
    CVoltDoc doc;
    EnterRangeAndClose(ui, doc, IDCANCEL);
    EXPECT_EQ(doc.GetVoltageColor(13.8f), 0x00AA00u);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.m_bAskEnabled);
}

// Closing with OK is not a change in itself; m_bChanged was left unset, so the result is 0.
TEST(CVoltDocTest, ShowVoltagesIsZeroWithoutAChange) {
    TestBackend ui;
    CVoltDoc doc;
    ui.RunDialog(IDD_VOLTCOLOR, [](CDialog& dlg) { dlg.EndDialog(IDOK); });
    EXPECT_EQ(doc.ShowVoltages(), 0);
    EXPECT_FALSE(doc.IsModified());
}

// Without a path name the save goes to the default file name in the current directory, hence the
// temporary working directory. The 16 bytes are the magic, the two colours in little-endian order
// and a count of 0. The default name is not taken over as the document's path.
TEST(CVoltDocTest, SavingANewDocumentWritesTheDefaultFile) {
    TestBackend ui;
    InTempDir cwd;
    CVoltDoc doc;
    EXPECT_NE(doc.SaveVoltDoc(), 0);
    const Bytes expected = {0x17, 0x12, 0x98, 0xBD, 0xFF, 0x00, 0x00, 0x00,
                            0xC0, 0xC0, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(ReadBytes("Pelmora.Fig"), expected);
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
    EXPECT_EQ(CVoltDoc::GetDefFileName(), "Pelmora.Fig");
}

TEST(CVoltDocTest, SaveAndOpenRoundTrip) {
    TestBackend ui;
    TempDir dir;
    std::string path = dir.File("table.fig");
    WriteBytes(path, kTwoRanges);
    CVoltDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_EQ(doc.m_voltages.GetSize(), 2);
    EXPECT_EQ(doc.m_crDCColor, 0x00FF0000u);
    EXPECT_EQ(doc.m_crDefColor, 0x808080u);
    EXPECT_EQ(doc.GetVoltageColor(100.0f), 0x0000FFu);
    EXPECT_EQ(doc.GetVoltageWidth(220.0f), 3);

    // SaveVoltDoc writes to the document's path name, so this sends the output to the copy. Equal
    // bytes show that colours, row order and widths survive the trip.
    doc.SetPathName(dir.File("copy.fig").c_str());
    EXPECT_NE(doc.SaveVoltDoc(), 0);
    EXPECT_EQ(ReadBytes(dir.File("copy.fig")), kTwoRanges);
}

TEST(CVoltDocTest, CountZeroSetsColoursAndLeavesTableEmpty) {
    TestBackend ui;
    TempDir dir;
    std::string path = dir.File("empty.fig");
    // The first 16 bytes are the header alone; byte 12 is the low byte of the count, changed from
    // 2 to 0.
    Bytes bytes(kTwoRanges.begin(), kTwoRanges.begin() + 16);
    bytes[12] = 0;
    WriteBytes(path, bytes);
    CVoltDoc doc;
    AddRange(doc, 10, 0, 1);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.m_voltages.GetSize(), 0);
    EXPECT_EQ(doc.m_crDCColor, 0x00FF0000u);
    EXPECT_EQ(doc.m_crDefColor, 0x808080u);
}

// Serialize does not clear the table; OnOpenDocument does that. Called directly, it puts the
// file's two rows after the one held, so index 2 is the 220 kV row of width 3.
TEST(CVoltDocTest, SerializeAppendsToRangesAlreadyHeld) {
    TempDir dir;
    std::string path = dir.File("t.fig");
    WriteBytes(path, kTwoRanges);
    CVoltDoc doc;
    AddRange(doc, 10, 0, 0x111111);
    CFile f(path.c_str(), CFile::modeRead);
    // Declared after the file, so it is destroyed first, while the file it refers to still exists.
    CArchive ar(&f, CArchive::load);
    doc.Serialize(ar);
    ASSERT_EQ(doc.m_voltages.GetSize(), 3);
    EXPECT_EQ(doc.m_voltages.GetVoltage(0)->m_crColor, 0x111111u);
    EXPECT_EQ(doc.m_voltages.GetVoltage(2)->m_nWidth, 3);
}

// A wrong magic counts as opened, with a notice instead of a failure: the old table is already
// cleared, nothing is loaded and the result is still true.
TEST(CVoltDocTest, WrongMagicShowsTheNoticeAndKeepsTheColours) {
    TestBackend ui;
    TempDir dir;
    std::string path = dir.File("wrong.fig");
    Bytes bytes = kTwoRanges;
    bytes[0] = 0x18;
    WriteBytes(path, bytes);
    CVoltDoc doc;
    // Differs from both the initial DC colour and the file's, so a reset or a load would show.
    doc.m_crDCColor = 0x010203;
    AddRange(doc, 10, 0, 1);
    ui.AnswerMessageBox(IDOK, "电压颜色配置文件格式不正确。", MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.m_voltages.GetSize(), 0);
    EXPECT_EQ(doc.m_crDCColor, 0x010203u);
    EXPECT_EQ(doc.m_crDefColor, 0xC0C0C0u);
    EXPECT_FALSE(doc.IsModified());
}

// Opening must fail cleanly with one report naming the file and the cause, and keep the
// colours. A file that was opened but not read leaves the table empty; one that could not be
// opened at all leaves the document untouched.
void ExpectOpenFails(const std::string& path, const char* cause, int nRangesLeft = 0) {
    TestBackend ui;
    CVoltDoc doc;
    AddRange(doc, 10, 0, 1);
    ui.AnswerMessageBox(IDOK);
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    // A fatal check, because the next line indexes the first box; it returns from this helper
    // only, not from the calling test.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string& text = ui.MessageBoxes()[0].text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find(cause), std::string::npos) << text;
    EXPECT_EQ(doc.m_voltages.GetSize(), nRangesLeft);
    // The file's own colours differ from these, so a cut after byte 12, when both have been read,
    // shows that they are not applied before the whole file is in.
    EXPECT_EQ(doc.m_crDCColor, 0x0000FFu);
    EXPECT_EQ(doc.m_crDefColor, 0xC0C0C0u);
}

TEST(CVoltDocTest, FileCutShortAtAnyByteFailsToOpen) {
    TempDir dir;
    // Covers 0 to 43 of the 44 bytes. At 30 the first row is complete and the second absent, and
    // even then no row may remain.
    for (size_t n = 0; n < kTwoRanges.size(); ++n) {
        SCOPED_TRACE(n);
        std::string path = dir.File("cut.fig");
        WriteBytes(path, Bytes(kTwoRanges.begin(), kTwoRanges.begin() + long(n)));
        ExpectOpenFails(path, "文件不完整");
    }
}

TEST(CVoltDocTest, UnreadableFilesFailToOpen) {
    TempDir dir;
    Bytes huge(kTwoRanges.begin(), kTwoRanges.begin() + 16 + 14);
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF; // 4294967295 ranges promised, one given
    WriteBytes(dir.File("huge.fig"), huge);
    std::filesystem::create_directory(dir.File("folder.fig"));
    ExpectOpenFails(dir.File("huge.fig"), "文件不完整");
    // Opening a directory or a missing file fails before the table is cleared, so the one row
    // added by the helper is still there.
    ExpectOpenFails(dir.File("folder.fig"), "目录", 1);
    ExpectOpenFails(dir.File("missing.fig"), "找不到该文件", 1);
}

TEST(CVoltDocTest, FailedSaveKeepsTheOldFileAndReports) {
    TestBackend ui;
    TempDir dir;
    std::string path = dir.File("table.fig");
    WriteBytes(path, kTwoRanges);
    CVoltDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    doc.SetPathName(path.c_str());
    AddRange(doc, 500, 500, 0xABCDEF);
    doc.SetModifiedFlag(TRUE);

    // Makes the first write fail, so the save breaks off before any new content is complete.
    pelmora::FileFailNthWrite(1);
    ui.AnswerMessageBox(IDOK);
    EXPECT_EQ(doc.SaveVoltDoc(), 0);
    // Reset before the ASSERT below, which leaves the test at once when it fails and would skip
    // the reset.
    pelmora::FileFailNthWrite(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("磁盘已满"), std::string::npos);
    EXPECT_EQ(ReadBytes(path), kTwoRanges);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left behind
}

// The values set here differ from the initial ones (0x0000FF, 5 and on), so a new document that
// reset them would be caught. Rows and the modified flag are cleared.
TEST(CVoltDocTest, DeleteContentsAndNewDocumentKeepColoursAndSwitches) {
    CVoltDoc doc;
    AddRange(doc, 10, 0, 1);
    doc.m_crDCColor = 0x42;
    doc.SetWarning(2);
    doc.SetColorVolt(FALSE);
    doc.SetModifiedFlag(TRUE);
    EXPECT_EQ(doc.OnNewDocument(), 1);
    EXPECT_EQ(doc.m_voltages.GetSize(), 0);
    EXPECT_EQ(doc.m_crDCColor, 0x42u);
    EXPECT_EQ(doc.IsWarning(), 2);
    EXPECT_EQ(doc.IsColorVolt(), FALSE);
    EXPECT_FALSE(doc.IsModified());
}

// Creates the document through the runtime class registry, from its name as a string, and checks
// that this route gives the same starting state as a plain constructor call.
TEST(CVoltDocTest, CreatedByClassNameWithInitialValues) {
    CRuntimeClass* pClass = CRuntimeClass::FromName("CVoltDoc");
    ASSERT_EQ(pClass, RUNTIME_CLASS(CVoltDoc));
    EXPECT_EQ(pClass->m_wSchema, 0xFFFFu);
    EXPECT_TRUE(pClass->IsDerivedFrom(RUNTIME_CLASS(CDocument)));
    // CreateObject returns a new object that the caller must delete; the smart pointer does so
    // even if a later ASSERT returns early.
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    auto* pDoc = dynamic_cast<CVoltDoc*>(pObject.get());
    ASSERT_NE(pDoc, nullptr);
    EXPECT_STREQ(pDoc->GetRuntimeClass()->m_lpszClassName, "CVoltDoc");
    EXPECT_EQ(pDoc->m_crDCColor, 0x0000FFu);
    EXPECT_EQ(pDoc->m_crDefColor, 0xC0C0C0u);
    EXPECT_EQ(pDoc->IsWarning(), 5);
    EXPECT_TRUE(pDoc->IsColorVolt());
    EXPECT_TRUE(pDoc->m_bAskEnabled);
    // The range array reports the class of its base.
    EXPECT_EQ(pDoc->m_voltages.GetRuntimeClass(), RUNTIME_CLASS(CPtrArray));
}

} // namespace
