/*
 * Checks how the voltage list box sorts and paints its rows, without creating a window. The tests
 * fill in the owner-draw structures by hand, as Windows would, and call CompareItem and DrawItem
 * directly, with the item data holding a pointer to a CVoltage. Painting goes into a
 * RecordingTarget, and the recorded calls are then compared by position, kind and arguments. The
 * order of drawing is thus checked along with the coordinates, so a change to either in DrawItem
 * has to be matched here.
 */
#include "editor/VoltageListBox.h"

#include "editor/EditorSupport.h"
#include "platform/headless/RecordingTarget.h"
#include "voltage/Voltage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using pelmora::DrawCall;
using pelmora::RecordingTarget;
using pelmora::test::Range;

// Both item data fields carry the address of a CVoltage, the same form DrawItem gets in PaintRow.
// A negative result puts a first, 0 is a tie and a positive one puts b first.
int Compare(CVoltageListBox& lb, CVoltage& a, CVoltage& b) {
    COMPAREITEMSTRUCT cis{};
    cis.CtlType = ODT_LISTBOX;
    cis.itemData1 = ULONG_PTR(&a);
    cis.itemData2 = ULONG_PTR(&b);
    return lb.CompareItem(&cis);
}

TEST(CVoltageListBoxTest, OrdersByUpperLimitHighestFirst) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float fUpper1, fLower1, fUpper2, fLower2;
        int nExpected;
    };
    // The 110.0001f row demands an exact comparison: a float can tell that value from 110, so a
    // tolerance would wrongly make it a tie. Comparisons with NaN are false, so neither "equal"
    // nor "higher" holds and the answer is 1, even for NaN against NaN. Swapping the two sides
    // does not flip the sign in those rows.
    const Case kCases[] = {
        {500, 220, 110, 35, -1}, // higher upper limit sorts first
        {110, 35, 500, 220, 1},  // lower upper limit sorts after
        {110, 35, 110, 66, 0},   // equal upper limits, whatever the lower ones
        {110, 35, 110.0001f, 35, 1},
        {kNaN, 0, 110, 35, 1}, // not a number on either side sorts after
        {110, 35, kNaN, 0, 1},
        {kNaN, 0, kNaN, 0, 1},
    };
    CVoltageListBox lb;
    for (const Case& c : kCases) {
        CVoltage a = Range(c.fUpper1, c.fLower1);
        CVoltage b = Range(c.fUpper2, c.fLower2);
        EXPECT_EQ(Compare(lb, a, b), c.nExpected) << c.fUpper1 << " vs " << c.fUpper2;
    }
}

// One row painted into a recording target, as the list asks for it.
std::vector<DrawCall> PaintRow(CVoltageListBox& lb, const CVoltage& voltage, UINT nState,
                               RECT rcItem, UINT nItem = 1) {
    RecordingTarget target;
    CDC dc(&target);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = 1002;
    dis.itemID = nItem;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = nState;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = rcItem;
    // The row is read through this pointer, so voltage has to live until DrawItem returns; a
    // temporary in the caller's expression does.
    dis.itemData = ULONG_PTR(&voltage);
    lb.DrawItem(&dis);
    // Returned by value, since target goes away with this function.
    return target.Calls();
}

std::string Describe(const std::vector<DrawCall>& calls) {
    std::string s;
    for (const DrawCall& call : calls)
        s += pelmora::Describe(call) + " \"" + call.text.Str() + "\"\n";
    return s;
}

// Pairs the state flags passed to DrawItem with the colours and focus rectangle they must lead to.
struct RowState {
    const char* name;
    UINT nState;
    COLORREF crText;
    COLORREF crBack;
    bool bFocusRect;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const RowState& row, std::ostream* os) {
    *os << row.name;
}

class RowPaintTest : public ::testing::TestWithParam<RowState> {};

// The row layout: background, three right-aligned texts, the swatch, the focus rectangle and
// the grey grid, in that order.
TEST_P(RowPaintTest, LaysOutTheRow) {
    const RowState& row = GetParam();
    CVoltageListBox lb;
    // Right edges of the columns. Each text is anchored left of its edge: 65 - 3 = 62, 131 - 3 =
    // 128 and, for the width, 160 - 8 = 152.
    const int nEdge[4] = {65, 131, 160, 252};
    std::copy(std::begin(nEdge), std::end(nEdge), lb.m_nEdge);
    const CVoltage voltage = Range(110, 35, 2, 0x00AA00);
    const RECT rcItem = {0, 16, 252, 32};
    // Taken after the list box exists and before painting, so a difference at the end comes from
    // the painting alone.
    const int nLiveBefore = pelmora::GdiLiveObjects();
    const std::vector<DrawCall> calls = PaintRow(lb, voltage, row.nState, rcItem);
    SCOPED_TRACE(Describe(calls));

    struct Expected {
        DrawCall::Kind kind;
        std::vector<int> args;
        const char* text;
        COLORREF crFill;
    };
    // The lower limit comes before the upper one. With the row at 0, 16, 252, 32, texts sit at 16
    // + 2 = 18, and the swatch runs from 160 + 4 to 252 - 4 and from 16 + 3 to 32 - 3. The 0 given
    // as fill colour for texts is a filler that is not compared.
    std::vector<Expected> expected = {
        {DrawCall::FillSolid, {0, 16, 252, 32}, "", row.crBack},
        {DrawCall::Text, {62, 18}, "35kV", 0},
        {DrawCall::Text, {128, 18}, "110kV", 0},
        {DrawCall::Text, {152, 18}, "2", 0},
        {DrawCall::FillRect, {164, 19, 248, 29}, "", 0x00AA00},
    };
    if (row.bFocusRect)
        expected.push_back({DrawCall::FocusRect, {1, 17, 251, 31}, "", 0});
    // Frames reach one pixel past the right and bottom edges, so neighbours share a grid line: the
    // second ends at 132 and the third starts at 131. The first one spans the whole row, not just
    // the first column.
    expected.push_back({DrawCall::FrameRect, {0, 16, 253, 33}, "", 0xC0C0C0});
    expected.push_back({DrawCall::FrameRect, {65, 16, 132, 33}, "", 0xC0C0C0});
    expected.push_back({DrawCall::FrameRect, {131, 16, 161, 33}, "", 0xC0C0C0});

    // Has to stop the test on a mismatch, because the loop indexes both vectors with the same i.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        EXPECT_EQ(calls[i].args, expected[i].args);
        if (calls[i].kind == DrawCall::Text) {
            EXPECT_EQ(calls[i].text, CString(expected[i].text));
            EXPECT_EQ(calls[i].state.crText, row.crText);
            EXPECT_EQ(calls[i].state.crBk, row.crBack);
            EXPECT_EQ(calls[i].state.nBkMode, TRANSPARENT);
            EXPECT_EQ(calls[i].state.nTextAlign, TA_RIGHT | TA_TOP);
        } else if (calls[i].kind != DrawCall::FocusRect) {
            EXPECT_EQ(calls[i].crFill, expected[i].crFill);
        }
    }
    // Both brushes are gone once the row is painted.
    EXPECT_EQ(pelmora::GdiLiveObjects(), nLiveBefore);
}

// The window text is black, so a selected row's text is its inverse, white, on the highlight;
// a disabled row is grey on the window colour, selected or not, and never shows the focus.
INSTANTIATE_TEST_SUITE_P(
    States, RowPaintTest,
    ::testing::Values(RowState{"Normal", 0, 0x000000, 0xFFFFFF, false},
                      RowState{"Focused", ODS_FOCUS, 0x000000, 0xFFFFFF, true},
                      RowState{"Selected", ODS_SELECTED, 0xFFFFFF, 0x6A2400, false},
                      RowState{"SelectedFocused", ODS_SELECTED | ODS_FOCUS, 0xFFFFFF, 0x6A2400,
                               true},
                      RowState{"Disabled", ODS_DISABLED | ODS_FOCUS, 0x808080, 0xFFFFFF, false},
                      RowState{"DisabledSelected", ODS_DISABLED | ODS_SELECTED | ODS_FOCUS,
                               0x808080, 0xFFFFFF, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CVoltageListBoxTest, ShowsLimitsInTheShortestForm) {
    struct Case {
        float fUpper, fLower;
        int nWidth;
        const char *upper, *lower, *width;
    };
    // Limits keep six significant digits and drop trailing zeros, so 1234.567 becomes 1234.57 and
    // 220 has no decimal point.
    const Case kCases[] = {
        {220, 0.4f, 0, "220kV", "0.4kV", "0"},
        {10.5f, 6.3f, 5, "10.5kV", "6.3kV", "5"},
        {1234.567f, -1, 65535, "1234.57kV", "-1kV", "65535"},
    };
    CVoltageListBox lb;
    for (const Case& c : kCases) {
        const auto calls = PaintRow(lb, Range(c.fUpper, c.fLower, c.nWidth), 0, {0, 0, 252, 16});
        std::vector<std::string> texts;
        for (const DrawCall& call : calls)
            if (call.kind == DrawCall::Text)
                texts.push_back(call.text.Str());
        EXPECT_EQ(texts, (std::vector<std::string>{c.lower, c.upper, c.width}));
    }
}

TEST(CVoltageListBoxTest, EdgesNotYetSetStillPaint) {
    CVoltageListBox lb;
    // The edges count as 0 here, which puts the texts at 0 - 3 = -3 and 0 - 8 = -8. The swatch
    // still ends at 252 - 4 = 248, so its right side comes from the row rectangle and not from the
    // last edge.
    const auto calls = PaintRow(lb, Range(110, 35, 2, 0x0000FF), 0, {0, 0, 252, 16});
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[1].args, (std::vector<int>{-3, 2}));
    EXPECT_EQ(calls[3].args, (std::vector<int>{-8, 2}));
    EXPECT_EQ(calls[4].args, (std::vector<int>{4, 3, 248, 13}));
}

TEST(CVoltageListBoxTest, EmptyListWithTheFocusPaintsNothing) {
    CVoltageListBox lb;
    // Windows sends item ID -1 for an empty list that has the focus. A valid voltage is passed all
    // the same, so a missing check of the ID would show up as recorded calls.
    const CVoltage voltage = Range(110, 35);
    EXPECT_TRUE(PaintRow(lb, voltage, ODS_FOCUS, {0, 0, 252, 16}, UINT(-1)).empty());
}

} // namespace
