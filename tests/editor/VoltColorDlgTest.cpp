#include "editor/VoltColorDlg.h"

#include "Support.h"
#include "editor/EditorSupport.h"
#include "platform/Array.h"
#include "platform/Exception.h"
#include "platform/File.h"
#include "voltage/VoltDoc.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using pelmora::DialogDriver;
using pelmora::test::AddRange;
using pelmora::test::InTempDir;
using pelmora::test::ReadBytes;
using pelmora::test::TestBackend;

constexpr UINT kNotice = MB_OK | MB_ICONINFORMATION;
const char kLowerTooWide[] = "低电压范围的线宽不能大于高电压范围的线宽，\n它的宽度将被自动地调整。";
const char kHigherTooNarrow[] =
    "高电压范围的线宽不能小于低电压范围的线宽，\n它的宽度将被自动地调整。";
const char kOverlap[] = "此电压范围与其它的重叠，操作取消。";
constexpr COLORREF kNewColor = 0x00AA00;

// The table most tests start from: 220-500 kV width 4, then 35-110 kV width 2.
void TwoRanges(CVoltDoc& doc) {
    AddRange(doc, 500, 220, 4, 0x0000FF);
    AddRange(doc, 110, 35, 2, 0xFF0000);
}

// Upper limits in the document's array order.
std::vector<float> ArrayUppers(const CVoltDoc& doc) {
    std::vector<float> v;
    for (int i = 0; i < doc.m_voltages.GetSize(); ++i)
        v.push_back(doc.m_voltages.GetVoltage(i)->m_fUpper);
    return v;
}

CVoltage* Row(const DialogDriver& drv, int nRow) {
    return reinterpret_cast<CVoltage*>(drv.ListItemData(IDC_VOLTAGE_LIST, nRow));
}

// Upper limits of the list's rows, top first.
std::vector<float> RowUppers(const DialogDriver& drv) {
    std::vector<float> v;
    for (int i = 0; i < drv.ListCount(IDC_VOLTAGE_LIST); ++i)
        v.push_back(Row(drv, i)->m_fUpper);
    return v;
}

CVoltage* FindByUpper(CVoltDoc& doc, float fUpper) {
    for (int i = 0; i < doc.m_voltages.GetSize(); ++i)
        if (doc.m_voltages.GetVoltage(i)->m_fUpper == fUpper)
            return doc.m_voltages.GetVoltage(i);
    return nullptr;
}

// Queues the range dialog as the user fills it in: the limits and the width typed, the colour
// chosen, then OK.
void QueueRangeDialog(TestBackend& ui, const char* caption, std::string upper, std::string lower,
                      int nWidth, COLORREF crColor = kNewColor) {
    ui.RunDialog(IDD_VOLTPROP, [=](CDialog& dlg) {
        DialogDriver drv(dlg);
        EXPECT_EQ(drv.Caption(), caption);
        drv.Type(IDC_UPPER, upper);
        drv.Type(IDC_LOWER, lower);
        drv.PickComboItem(IDC_WIDTH, std::to_string(nWidth));
        drv.ChooseColor(IDC_COLOR, crColor);
        drv.PressEnter();
    });
}

const char kAdding[] = "电压颜色(增加)";
const char kEditing[] = "电压颜色(编辑)";

struct EditCase {
    const char* name;
    enum Action { Add, Edit, EditByDoubleClick, Delete } action;
    int nRow; // the row edited or deleted
    const char *upper, *lower;
    int nWidth;
    const char* notice;       // nullptr: no notice
    std::vector<float> rows;  // upper limits of the rows afterwards, top first
    std::vector<float> array; // upper limits in array order afterwards
    int nSelection;           // the row selected afterwards
    float fRange;             // upper limit of the range added or edited afterwards (0: none)
    int nRangeWidth;          // its width afterwards
    bool bChanged;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class EditTableTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTableTest, AppliesTheChange) {
    const EditCase& c = GetParam();
    TestBackend ui;
    CVoltDoc doc;
    TwoRanges(doc);
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        DialogDriver drv(dlg);
        ASSERT_EQ(RowUppers(drv), (std::vector<float>{500, 110}));
        ASSERT_FALSE(drv.IsEnabled(IDC_SAVE));
        const bool bAdd = c.action == EditCase::Add;
        if (c.action != EditCase::Delete)
            QueueRangeDialog(ui, bAdd ? kAdding : kEditing, c.upper, c.lower, c.nWidth);
        if (c.notice)
            ui.AnswerMessageBox(IDOK, c.notice, kNotice);
        switch (c.action) {
        case EditCase::Add:
            drv.Click(IDC_ADD);
            break;
        case EditCase::Edit:
            drv.SelectRow(IDC_VOLTAGE_LIST, c.nRow);
            drv.Click(IDC_EDIT);
            break;
        case EditCase::EditByDoubleClick:
            drv.DoubleClickRow(IDC_VOLTAGE_LIST, c.nRow);
            break;
        case EditCase::Delete:
            drv.SelectRow(IDC_VOLTAGE_LIST, c.nRow);
            drv.Click(IDC_DELETE);
            break;
        }
        EXPECT_EQ(RowUppers(drv), c.rows);
        EXPECT_EQ(drv.ListSelection(IDC_VOLTAGE_LIST), c.nSelection);
        EXPECT_EQ(drv.IsEnabled(IDC_SAVE), c.bChanged);
        drv.Click(IDOK);
    });
    EXPECT_EQ(doc.ShowVoltages(), c.bChanged ? 1 : 0);
    EXPECT_EQ(ArrayUppers(doc), c.array);
    EXPECT_EQ(bool(doc.IsModified()), c.bChanged);
    if (c.fRange != 0) {
        CVoltage* p = FindByUpper(doc, c.fRange);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_nWidth, c.nRangeWidth);
        if (c.bChanged) {
            EXPECT_EQ(p->m_crColor, kNewColor);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    VoltColorDlg, EditTableTest,
    ::testing::Values(
        // Added ranges go into the array at the row index the list gives them.
        EditCase{"AddBetween",
                 EditCase::Add,
                 0,
                 "219",
                 "111",
                 3,
                 nullptr,
                 {500, 219, 110},
                 {500, 219, 110},
                 1,
                 219,
                 3,
                 true},
        EditCase{"AddBetweenTooWide",
                 EditCase::Add,
                 0,
                 "219",
                 "111",
                 5,
                 kLowerTooWide,
                 {500, 219, 110},
                 {500, 219, 110},
                 1,
                 219,
                 4,
                 true},
        EditCase{"AddBetweenTooNarrow",
                 EditCase::Add,
                 0,
                 "219",
                 "111",
                 1,
                 kHigherTooNarrow,
                 {500, 219, 110},
                 {500, 219, 110},
                 1,
                 219,
                 2,
                 true},
        // A width equal to a neighbour's is in order: no notice, the width as chosen.
        EditCase{"AddAsWideAsTheRowAbove",
                 EditCase::Add,
                 0,
                 "219",
                 "111",
                 4,
                 nullptr,
                 {500, 219, 110},
                 {500, 219, 110},
                 1,
                 219,
                 4,
                 true},
        EditCase{"AddAsNarrowAsTheRowBelow",
                 EditCase::Add,
                 0,
                 "219",
                 "111",
                 2,
                 nullptr,
                 {500, 219, 110},
                 {500, 219, 110},
                 1,
                 219,
                 2,
                 true},
        EditCase{"EditAsWideAsTheRowAbove",
                 EditCase::Edit,
                 1,
                 "110",
                 "35",
                 4,
                 nullptr,
                 {500, 110},
                 {500, 110},
                 1,
                 110,
                 4,
                 true},
        EditCase{"EditAsNarrowAsTheRowBelow",
                 EditCase::Edit,
                 0,
                 "500",
                 "220",
                 2,
                 nullptr,
                 {500, 110},
                 {500, 110},
                 0,
                 500,
                 2,
                 true},
        EditCase{"AddOnTop",
                 EditCase::Add,
                 0,
                 "600",
                 "510",
                 3,
                 kHigherTooNarrow,
                 {600, 500, 110},
                 {600, 500, 110},
                 0,
                 600,
                 4,
                 true},
        EditCase{"AddAtTheBottom",
                 EditCase::Add,
                 0,
                 "10",
                 "0.4",
                 3,
                 kLowerTooWide,
                 {500, 110, 10},
                 {500, 110, 10},
                 2,
                 10,
                 2,
                 true},
        EditCase{"AddOverlapping",
                 EditCase::Add,
                 0,
                 "110",
                 "35",
                 2,
                 kOverlap,
                 {500, 110},
                 {500, 110},
                 0,
                 0,
                 0,
                 false},
        // An edited range keeps its array index when its row moves.
        EditCase{"EditMovesTheRowToTheTop",
                 EditCase::EditByDoubleClick,
                 1,
                 "600",
                 "510",
                 2,
                 kHigherTooNarrow,
                 {600, 500},
                 {500, 600},
                 0,
                 600,
                 4,
                 true},
        EditCase{"EditOnlyTheWidth",
                 EditCase::Edit,
                 0,
                 "500",
                 "220",
                 3,
                 nullptr,
                 {500, 110},
                 {500, 110},
                 0,
                 500,
                 3,
                 true},
        EditCase{"EditTheWidthOutOfOrder",
                 EditCase::Edit,
                 1,
                 "110",
                 "35",
                 5,
                 kLowerTooWide,
                 {500, 110},
                 {500, 110},
                 1,
                 110,
                 4,
                 true},
        EditCase{"EditIntoAnOverlap",
                 EditCase::Edit,
                 0,
                 "120",
                 "100",
                 1,
                 kOverlap,
                 {500, 110},
                 {500, 110},
                 0,
                 500,
                 4,
                 false},
        // Afterwards nothing is selected, and the new neighbours are not held to each other.
        EditCase{"DeleteTheTopRow",
                 EditCase::Delete,
                 0,
                 "",
                 "",
                 0,
                 nullptr,
                 {110},
                 {110},
                 -1,
                 0,
                 0,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// The host keeps painting while a notice is up, so what the table holds at that moment shows:
// during a width notice the range is in place with its adjusted width and the change is not
// yet recorded; during the overlap notice nothing has changed.
TEST(CVoltColorDlgTest, NoticesComeAfterTheWidthChangeAndBeforeTheBookkeeping) {
    TestBackend ui;
    CVoltDoc doc;
    // Neighbours out of order (a file may hold them so): only the upper bound applies.
    AddRange(doc, 600, 500, 2);
    AddRange(doc, 200, 100, 4);
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        DialogDriver drv(dlg);
        QueueRangeDialog(ui, kAdding, "400", "300", 3);
        ui.AnswerMessageBox(IDOK, kLowerTooWide, kNotice, [&] {
            EXPECT_EQ(RowUppers(drv), (std::vector<float>{600, 400, 200}));
            EXPECT_EQ(ArrayUppers(doc), (std::vector<float>{600, 400, 200}));
            EXPECT_EQ(doc.GetVoltageWidth(350), 2);
            EXPECT_FALSE(drv.IsEnabled(IDC_SAVE));
            EXPECT_FALSE(doc.IsModified());
        });
        drv.Click(IDC_ADD);
        EXPECT_TRUE(drv.IsEnabled(IDC_SAVE));

        QueueRangeDialog(ui, kAdding, "450", "350", 1);
        ui.AnswerMessageBox(IDOK, kOverlap, kNotice, [&] {
            EXPECT_EQ(RowUppers(drv), (std::vector<float>{600, 400, 200}));
            EXPECT_EQ(doc.m_voltages.GetSize(), 3);
        });
        drv.Click(IDC_ADD);
        drv.Click(IDOK);
    });
    EXPECT_EQ(doc.ShowVoltages(), 1);
    EXPECT_EQ(FindByUpper(doc, 400)->m_nWidth, 2);
}

// Add needs memory twice once the range dialog has closed: for the array and for the list's
// row. Whichever runs out, the list and the array stay as they were and agree, no row points
// to a freed range, and the next Add works.
TEST(CVoltColorDlgTest, AddThatRunsOutOfMemoryChangesNothing) {
    struct Case {
        const char* name;
        int nFailingGrowth; // counted from the range dialog's OK
        bool bRaises;       // the array's failure leaves the handler as a memory exception
    };
    const Case kCases[] = {{"ArrayFull", 1, true}, {"ListFull", 2, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestBackend ui;
        CVoltDoc doc;
        TwoRanges(doc);
        ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
            DialogDriver drv(dlg);
            ui.RunDialog(IDD_VOLTPROP, [&](CDialog& prop) {
                DialogDriver d(prop);
                d.Type(IDC_UPPER, "219");
                d.Type(IDC_LOWER, "111");
                pelmora::AfxFailNthGrowth(c.nFailingGrowth);
                d.PressEnter();
            });
            CException* e = pelmora::AfxTryAll([&] { drv.Click(IDC_ADD); });
            pelmora::AfxFailNthGrowth(0);
            EXPECT_EQ(e != nullptr, c.bRaises);
            if (e) {
                EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
                e->Delete();
            }
            EXPECT_EQ(RowUppers(drv), (std::vector<float>{500, 110}));
            EXPECT_EQ(ArrayUppers(doc), (std::vector<float>{500, 110}));
            EXPECT_FALSE(drv.IsEnabled(IDC_SAVE));
            QueueRangeDialog(ui, kAdding, "219", "111", 3);
            drv.Click(IDC_ADD);
            EXPECT_EQ(RowUppers(drv), (std::vector<float>{500, 219, 110}));
            EXPECT_EQ(ArrayUppers(doc), (std::vector<float>{500, 219, 110}));
            drv.Click(IDOK);
        });
        EXPECT_EQ(doc.ShowVoltages(), 1);
    }
}

TEST(CVoltColorDlgTest, EditKeepsTheOldValuesOnOverlap) {
    TestBackend ui;
    CVoltDoc doc;
    TwoRanges(doc);
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        DialogDriver drv(dlg);
        QueueRangeDialog(ui, kEditing, "120", "100", 1, 0x123456);
        ui.AnswerMessageBox(IDOK, kOverlap, kNotice);
        drv.DoubleClickRow(IDC_VOLTAGE_LIST, 0);
        drv.PressEscape();
    });
    EXPECT_EQ(doc.ShowVoltages(), 0);
    const CVoltage* p = doc.m_voltages.GetVoltage(0);
    EXPECT_EQ(p->m_fUpper, 500);
    EXPECT_EQ(p->m_fLower, 220);
    EXPECT_EQ(p->m_nWidth, 4);
    EXPECT_EQ(p->m_crColor, 0x0000FFu);
}

TEST(CVoltColorDlgTest, DeleteFindsTheRangeWhereverTheArrayHoldsIt) {
    TestBackend ui;
    CVoltDoc doc;
    AddRange(doc, 110, 35, 2);
    AddRange(doc, 500, 220, 4);
    AddRange(doc, 10, 6, 1);
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        DialogDriver drv(dlg);
        ASSERT_EQ(RowUppers(drv), (std::vector<float>{500, 110, 10}));
        EXPECT_EQ(drv.ListSelection(IDC_VOLTAGE_LIST), 0);
        drv.Click(IDC_DELETE);
        EXPECT_EQ(RowUppers(drv), (std::vector<float>{110, 10}));
        // With no row selected, Delete and Edit do nothing.
        drv.Click(IDC_DELETE);
        drv.Click(IDC_EDIT);
        EXPECT_EQ(drv.ListCount(IDC_VOLTAGE_LIST), 2);
        drv.Click(IDOK);
    });
    EXPECT_EQ(doc.ShowVoltages(), 1);
    EXPECT_EQ(ArrayUppers(doc), (std::vector<float>{110, 10}));
}

TEST(CVoltColorDlgTest, EmptyTable) {
    TestBackend ui;
    CVoltDoc doc;
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        DialogDriver drv(dlg);
        EXPECT_EQ(drv.Caption(), "电压颜色管理");
        EXPECT_EQ(drv.ListSelection(IDC_VOLTAGE_LIST), -1);
        drv.Click(IDC_EDIT);
        drv.Click(IDC_DELETE);
        // The first range has no neighbours: its bounds are 5 and 0.
        QueueRangeDialog(ui, kAdding, "110", "35", 0);
        drv.Click(IDC_ADD);
        EXPECT_EQ(RowUppers(drv), (std::vector<float>{110}));
        EXPECT_EQ(drv.ListSelection(IDC_VOLTAGE_LIST), 0);
        // A cancelled range dialog changes nothing.
        ui.RunDialog(IDD_VOLTPROP, [](CDialog& prop) { DialogDriver(prop).PressEscape(); });
        drv.Click(IDC_ADD);
        EXPECT_EQ(drv.ListCount(IDC_VOLTAGE_LIST), 1);
        drv.Click(IDOK);
    });
    EXPECT_EQ(doc.ShowVoltages(), 1);
    ASSERT_EQ(doc.m_voltages.GetSize(), 1);
    EXPECT_EQ(doc.m_voltages.GetVoltage(0)->m_nWidth, 0);
}

// Rows are sorted from the document's order, the first selected; each column's text ends a
// few pixels left of its header's right edge.
TEST(CVoltColorDlgTest, OpensOnTheDocument) {
    struct Case {
        bool bModified;
        int nWarning;
    };
    for (const Case c : {Case{false, 5}, Case{true, 0}, Case{false, -1}}) {
        SCOPED_TRACE(std::to_string(c.nWarning));
        TestBackend ui;
        CVoltDoc doc;
        AddRange(doc, 110, 35, 2, 0xFF0000);
        AddRange(doc, 500, 220, 4, 0x0000FF);
        doc.SetModifiedFlag(c.bModified);
        doc.m_nWarning = c.nWarning;
        ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
            auto& colorDlg = static_cast<CVoltColorDlg&>(dlg);
            DialogDriver drv(dlg);
            EXPECT_EQ(RowUppers(drv), (std::vector<float>{500, 110}));
            EXPECT_EQ(drv.ListSelection(IDC_VOLTAGE_LIST), 0);
            EXPECT_EQ(drv.IsEnabled(IDC_SAVE), c.bModified);
            EXPECT_EQ(drv.IsChecked(IDC_WARNING), c.nWarning != 0);
            EXPECT_FALSE(colorDlg.m_bChanged);

            // The list's client area starts inside its one-pixel border.
            const int nClientLeft = drv.WindowRect(IDC_VOLTAGE_LIST).left + 1;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(colorDlg.m_lbVoltages.m_nEdge[i],
                          drv.WindowRect(IDC_HEADER_LOWER + i).right - nClientLeft);
            const int* e = colorDlg.m_lbVoltages.m_nEdge;
            std::vector<std::vector<int>> texts;
            for (const auto& call : drv.PaintRow(IDC_VOLTAGE_LIST, 1))
                if (call.kind == pelmora::DrawCall::Text)
                    texts.push_back(call.args);
            EXPECT_EQ(texts, (std::vector<std::vector<int>>{
                                 {e[0] - 3, 18}, {e[1] - 3, 18}, {e[2] - 8, 18}}));
            drv.Click(IDOK);
        });
        EXPECT_EQ(doc.ShowVoltages(), 0);
        EXPECT_EQ(bool(doc.IsModified()), c.bModified);
    }
}

// Without a display the dialog still initialises over the table, then ends at once as with
// Esc, and nothing changes.
TEST(CVoltColorDlgTest, ConsoleBackendEndsTheDialogAtOnce) {
    CVoltDoc doc;
    TwoRanges(doc);
    EXPECT_EQ(doc.ShowVoltages(), 0);
    EXPECT_EQ(ArrayUppers(doc), (std::vector<float>{500, 110}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.m_bAskEnabled);
    EXPECT_EQ(doc.m_crDCColor, 0x0000FFu);
}

// While the dialogs are open the host keeps painting; its queries get the default colour and
// ask nothing.
TEST(CVoltColorDlgTest, NestedQueriesGetTheDefaultWithoutAQuestion) {
    TestBackend ui;
    CVoltDoc doc;
    TwoRanges(doc);
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        DialogDriver drv(dlg);
        EXPECT_EQ(doc.GetVoltageColor(13.8f), 0xC0C0C0u);
        EXPECT_EQ(doc.GetVoltageColor(110), 0xFF0000u);
        ui.RunDialog(IDD_VOLTPROP, [&](CDialog& prop) {
            EXPECT_EQ(doc.GetVoltageColor(13.8f), 0xC0C0C0u);
            DialogDriver(prop).PressEscape();
        });
        drv.Click(IDC_ADD);
        drv.PressEscape();
    });
    doc.ShowVoltages();
    EXPECT_EQ(doc.IsWarning(), 5);
    EXPECT_TRUE(doc.m_bAskEnabled);
}

// The whole road of a query for a voltage that no range covers: the question, the dialog, a
// range added, then the dialog closed with Close or with Esc.
TEST(CVoltColorDlgTest, MissingVoltageIsEnteredThroughTheDialogs) {
    for (const bool bClose : {true, false}) {
        SCOPED_TRACE(bClose ? "Close" : "Esc");
        TestBackend ui;
        CVoltDoc doc;
        TwoRanges(doc);
        ui.AnswerMessageBox(IDYES, "电压等级 (13.8kV) 不存在，您想输入它吗？",
                            MB_YESNO | MB_ICONQUESTION);
        ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
            DialogDriver drv(dlg);
            QueueRangeDialog(ui, kAdding, "15", "10", 3, 0x00CCFF);
            ui.AnswerMessageBox(IDOK, kLowerTooWide, kNotice);
            drv.Click(IDC_ADD);
            EXPECT_EQ(RowUppers(drv), (std::vector<float>{500, 110, 15}));
            EXPECT_EQ(drv.ListSelection(IDC_VOLTAGE_LIST), 2);
            EXPECT_EQ(Row(drv, 2)->m_nWidth, 2);
            if (bClose)
                drv.Click(IDOK);
            else
                drv.PressEscape();
        });
        // The range entered stays however the dialog ends, and the same query finds it.
        EXPECT_EQ(doc.GetVoltageColor(13.8f), 0x00CCFFu);
        // The dialog marks the document modified as it edits, however it is closed.
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.IsWarning(), 4);
        EXPECT_EQ(ui.MessageBoxes().size(), 2u);
    }
}

// The list is 246 pixels tall inside its border and its rows 16: a 16th row brings the scroll
// bar, and the colour header then ends over the rows instead of at the list's edge.
TEST(CVoltColorDlgTest, ColourHeaderFollowsTheScrollBar) {
    TestBackend ui;
    CVoltDoc doc;
    for (int i = 0; i < 16; ++i)
        AddRange(doc, float(10 * i + 5), float(10 * i), 1);
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        auto& colorDlg = static_cast<CVoltColorDlg&>(dlg);
        DialogDriver drv(dlg);
        const CRect rcList = drv.WindowRect(IDC_VOLTAGE_LIST);
        const CRect rcHeader = drv.WindowRect(IDC_HEADER_COLOR);
        auto headerRight = [&] { return drv.WindowRect(IDC_HEADER_COLOR).right; };
        auto rowsRight = [&] {
            // Screen x of the client's right edge plus one thin border.
            return rcList.left + 1 + drv.ClientRect(IDC_VOLTAGE_LIST).right + 1;
        };
        ASSERT_LT(drv.ClientRect(IDC_VOLTAGE_LIST).right, rcList.Width() - 2); // scroll bar
        EXPECT_EQ(headerRight(), rowsRight());
        EXPECT_EQ(colorDlg.m_lbVoltages.m_nEdge[3], rowsRight() - (rcList.left + 1));
        // Only the width changes.
        EXPECT_EQ(drv.WindowRect(IDC_HEADER_COLOR).left, rcHeader.left);
        EXPECT_EQ(drv.WindowRect(IDC_HEADER_COLOR).top, rcHeader.top);
        EXPECT_EQ(drv.WindowRect(IDC_HEADER_COLOR).Height(), rcHeader.Height());

        drv.Click(IDC_DELETE); // 15 rows fit
        EXPECT_EQ(drv.ClientRect(IDC_VOLTAGE_LIST).right, rcList.Width() - 2);
        EXPECT_EQ(headerRight(), rcList.right);

        QueueRangeDialog(ui, kAdding, "1000", "900", 1);
        drv.Click(IDC_ADD); // 16 again
        EXPECT_EQ(headerRight(), rowsRight());
        drv.PressEscape();
    });
    doc.ShowVoltages();
}

TEST(CVoltColorDlgTest, WarningSetsTheCountdownWithoutAChange) {
    TestBackend ui;
    CVoltDoc doc;
    doc.SetWarning(2);
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        DialogDriver drv(dlg);
        EXPECT_TRUE(drv.IsChecked(IDC_WARNING));
        drv.Click(IDC_WARNING);
        EXPECT_EQ(doc.IsWarning(), 0);
        drv.Click(IDC_WARNING);
        EXPECT_EQ(doc.IsWarning(), 5);
        EXPECT_FALSE(drv.IsEnabled(IDC_SAVE));
        EXPECT_FALSE(static_cast<CVoltColorDlg&>(dlg).m_bChanged);
        drv.Click(IDOK);
    });
    EXPECT_EQ(doc.ShowVoltages(), 0);
    EXPECT_FALSE(doc.IsModified());
}

// A chosen colour marks the document modified at once; only Close brings it into the
// document.
TEST(CVoltColorDlgTest, ChosenColoursReachTheDocumentOnClose) {
    for (const bool bClose : {true, false}) {
        SCOPED_TRACE(bClose ? "Close" : "Esc");
        TestBackend ui;
        CVoltDoc doc;
        ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
            DialogDriver drv(dlg);
            drv.ChooseColor(IDC_DCCOLOR, 0x123456);
            drv.ChooseColor(IDC_DEFCOLOR, 0x654321);
            EXPECT_TRUE(drv.IsEnabled(IDC_SAVE));
            EXPECT_TRUE(doc.IsModified());
            EXPECT_EQ(doc.m_crDCColor, 0x0000FFu);
            if (bClose)
                drv.Click(IDOK);
            else
                drv.PressEscape();
        });
        EXPECT_EQ(doc.ShowVoltages(), bClose ? 1 : 0);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.m_crDCColor, bClose ? 0x123456u : 0x0000FFu);
        EXPECT_EQ(doc.m_crDefColor, bClose ? 0x654321u : 0xC0C0C0u);
    }
}

// Save writes the colours the pickers show, so the file holds what the user sees. However the
// dialog ends after that, the run reports the change (the document's colours are new) and the
// document, as its file holds it, is not modified.
TEST(CVoltColorDlgTest, SaveWritesThePickersColours) {
    for (const bool bClose : {true, false}) {
        SCOPED_TRACE(bClose ? "Save, Close" : "Save, Esc");
        TestBackend ui;
        InTempDir cwd;
        CVoltDoc doc;
        ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
            DialogDriver drv(dlg);
            drv.ChooseColor(IDC_DEFCOLOR, 0x654321);
            drv.Click(IDC_SAVE);
            EXPECT_FALSE(drv.IsEnabled(IDC_SAVE));
            EXPECT_FALSE(doc.IsModified());
            if (bClose)
                drv.Click(IDOK);
            else
                drv.PressEscape();
        });
        EXPECT_EQ(doc.ShowVoltages(), 1);
        const std::vector<unsigned char> expected = {0x17, 0x12, 0x98, 0xBD, 0xFF, 0x00,
                                                     0x00, 0x00, 0x21, 0x43, 0x65, 0x00,
                                                     0x00, 0x00, 0x00, 0x00};
        EXPECT_EQ(ReadBytes("Pelmora.Fig"), expected);
        EXPECT_EQ(doc.m_crDefColor, 0x654321u);
        EXPECT_FALSE(doc.IsModified());
    }
}

// A change after the save is still a change: the document is modified at the end.
TEST(CVoltColorDlgTest, AChangeAfterASaveLeavesTheDocumentModified) {
    TestBackend ui;
    InTempDir cwd;
    CVoltDoc doc;
    TwoRanges(doc);
    doc.SetModifiedFlag(TRUE);
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        DialogDriver drv(dlg);
        drv.Click(IDC_SAVE);
        drv.Click(IDC_DELETE);
        drv.Click(IDOK);
    });
    EXPECT_EQ(doc.ShowVoltages(), 1);
    EXPECT_TRUE(doc.IsModified());
}

// A save that fails leaves the document modified and Save enabled, so the user can try again.
TEST(CVoltColorDlgTest, FailedSaveKeepsTheDocumentModified) {
    TestBackend ui;
    InTempDir cwd;
    CVoltDoc doc;
    TwoRanges(doc);
    doc.SetModifiedFlag(TRUE);
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        DialogDriver drv(dlg);
        pelmora::FileFailNthWrite(1);
        ui.AnswerMessageBox(IDOK); // the document's own report of the failure
        drv.Click(IDC_SAVE);
        pelmora::FileFailNthWrite(0);
        EXPECT_TRUE(drv.IsEnabled(IDC_SAVE));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(static_cast<CVoltColorDlg&>(dlg).m_bChanged);
        drv.Click(IDC_SAVE);
        EXPECT_FALSE(drv.IsEnabled(IDC_SAVE));
        drv.PressEscape();
    });
    EXPECT_EQ(doc.ShowVoltages(), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadBytes("Pelmora.Fig").size(), 16u + 2 * 14u);
}

} // namespace
