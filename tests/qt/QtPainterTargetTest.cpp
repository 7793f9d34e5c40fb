#include "Canvas.h"

#include "platform/String.h"
#include "platform/headless/RasterTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using pelmora::test::Canvas;
using pelmora::test::kBlue;
using pelmora::test::kRed;
using Art = std::vector<std::string>;
using Pixels = std::vector<std::pair<int, int>>;

// A black 1-pixel pen and a red brush, selected for the whole test.
class Painted {
public:
    explicit Painted(Canvas& canvas, int nPenStyle = PS_SOLID, int nPenWidth = 1)
        : m_pen(nPenStyle, nPenWidth, 0x000000), m_brush(kRed), m_dc(canvas.Dc()) {
        m_pOldPen = m_dc.SelectObject(&m_pen);
        m_pOldBrush = m_dc.SelectObject(&m_brush);
    }
    ~Painted() {
        m_dc.SelectObject(m_pOldPen);
        m_dc.SelectObject(m_pOldBrush);
    }

private:
    CPen m_pen;
    CBrush m_brush;
    CDC& m_dc;
    CPen* m_pOldPen;
    CBrush* m_pOldBrush;
};

// The raster target's picture as text, in the characters of Canvas::Art().
Art RasterArt(const pelmora::RasterTarget& raster) {
    Art art;
    for (int y = 0; y < raster.Height(); ++y) {
        std::string row;
        for (int x = 0; x < raster.Width(); ++x) {
            const COLORREF cr = raster.Pixel(x, y);
            row += cr == 0xFFFFFF   ? '.'
                   : cr == 0x000000 ? '#'
                   : cr == kRed     ? 'o'
                   : cr == kBlue    ? 'b'
                                    : '?';
        }
        art.push_back(row);
    }
    return art;
}

std::string Join(const Art& art) {
    std::string s = "\n";
    for (const std::string& row : art)
        s += row + "\n";
    return s;
}

// --- rectangles

struct RectCase {
    const char* name;
    RECT rc;
    Art art;
};

void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.name;
}

const Art kRect10 = {
    "##########..", "#oooooooo#..", "#oooooooo#..", "#oooooooo#..", "#oooooooo#..", "#oooooooo#..",
    "#oooooooo#..", "#oooooooo#..", "#oooooooo#..", "##########..", "............", "............",
};

class RectangleTest : public testing::TestWithParam<RectCase> {};

// The outline covers 0..9 for a box of 0..10 (right and bottom left out), the fill 1..8.
TEST_P(RectangleTest, CoversTheBoxWithoutItsRightAndBottomEdges) {
    Canvas canvas(12, 12);
    Painted painted(canvas);
    const RECT& rc = GetParam().rc;
    canvas.Dc().Rectangle(rc.left, rc.top, rc.right, rc.bottom);
    EXPECT_EQ(Join(canvas.Art()), Join(GetParam().art));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, RectangleTest,
    testing::Values(RectCase{"Normalised", {0, 0, 10, 10}, kRect10},
                    RectCase{"RightToLeftBottomToTop", {10, 10, 0, 0}, kRect10},
                    RectCase{"OneByOneDrawsNothing", {3, 3, 4, 4}, Art(12, "............")},
                    RectCase{"EmptyDrawsNothing", {3, 3, 3, 9}, Art(12, "............")},
                    RectCase{"TwoByThreeIsAllOutline",
                             {1, 1, 3, 4},
                             {"............", ".##.........", ".##.........", ".##.........",
                              "............", "............", "............", "............",
                              "............", "............", "............", "............"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectangleTest, HollowBrushLeavesTheInsideAndNullPenFillsUpToTheRightEdge) {
    Canvas hollow(6, 6);
    {
        Painted painted(hollow);
        hollow.Dc().SelectStockObject(NULL_BRUSH);
        hollow.Dc().Rectangle(0, 0, 5, 5);
        hollow.Dc().SelectStockObject(WHITE_BRUSH);
    }
    EXPECT_EQ(Join(hollow.Art()),
              Join({"#####.", "#...#.", "#...#.", "#...#.", "#####.", "......"}));

    // Without an outline the fill is what lies inside the 1-pixel path: one pixel short of
    // the box on the right and bottom, as on the original platform.
    Canvas nopen(6, 6);
    {
        Painted painted(nopen);
        nopen.Dc().SelectStockObject(NULL_PEN);
        nopen.Dc().Rectangle(0, 0, 5, 5);
        nopen.Dc().SelectStockObject(BLACK_PEN);
    }
    EXPECT_EQ(Join(nopen.Art()),
              Join({"oooo..", "oooo..", "oooo..", "oooo..", "......", "......"}));
}

// --- ellipses

TEST(EllipseTest, TenByTenIsSymmetricAndFilledToItsOutline) {
    Canvas canvas(12, 12);
    Painted painted(canvas);
    canvas.Dc().Ellipse(0, 0, 10, 10);
    const Art art = canvas.Art();
    // As real GDI draws it: the outline is a path of 1-pixel lines through the ellipse's
    // vertices, the fill everything between.
    EXPECT_EQ(Join(art), Join({
                             "...####.....",
                             "..#oooo#....",
                             ".#oooooo#...",
                             "#oooooooo#..",
                             "#oooooooo#..",
                             "#oooooooo#..",
                             "#oooooooo#..",
                             ".#oooooo#...",
                             "..#oooo#....",
                             "...####.....",
                             "............",
                             "............",
                         }));
}

TEST(EllipseTest, OddSizesAndUnnormalisedBoxes) {
    const Art expected = {
        ".............", "....#####....", "..##ooooo##..", ".#ooooooooo#.", ".#ooooooooo#.",
        ".#ooooooooo#.", "..##ooooo##..", "....#####....", ".............",
    };
    for (const RECT& rc : {RECT{1, 1, 12, 8}, RECT{12, 8, 1, 1}}) {
        Canvas canvas(13, 9);
        Painted painted(canvas);
        canvas.Dc().Ellipse(rc.left, rc.top, rc.right, rc.bottom);
        EXPECT_EQ(Join(canvas.Art()), Join(expected)) << rc.left << "," << rc.top;
    }
}

// --- lines

struct LineCase {
    const char* name;
    POINT from;
    POINT to;
    Pixels pixels; // in rows, left to right
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineTest, LeavesOutTheLastPixel) {
    Canvas canvas(12, 12);
    Painted painted(canvas);
    canvas.Dc().MoveTo(GetParam().from);
    canvas.Dc().LineTo(GetParam().to);
    EXPECT_EQ(canvas.PixelsNot(0xFFFFFF), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    testing::Values(
        LineCase{"Horizontal", {1, 2}, {5, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        LineCase{"LeftwardVertical", {3, 5}, {3, 1}, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        LineCase{"Diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        LineCase{"UpRightDiagonal", {0, 3}, {3, 0}, {{2, 1}, {1, 2}, {0, 3}}},
        // y = 0.4 x rounded: 0 0 1 1 2 2 2 3 3 4, x = 10 left out.
        LineCase{"Shallow",
                 {0, 0},
                 {10, 4},
                 {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {9, 4}}},
        LineCase{"ZeroLengthDrawsNothing", {4, 4}, {4, 4}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineTest, AClosedPolylineInksEveryCornerOnce) {
    // Four LineTo calls around a square: every corner is the start of one side.
    Canvas canvas(6, 6);
    Painted painted(canvas);
    CDC& dc = canvas.Dc();
    dc.MoveTo(1, 1);
    dc.LineTo(4, 1);
    dc.LineTo(4, 4);
    dc.LineTo(1, 4);
    dc.LineTo(1, 1);
    EXPECT_EQ(Join(canvas.Art()),
              Join({"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));
}

// --- arcs and pies

TEST(ArcTest, RunsCounterclockwiseFromTheStartRadialToTheEndRadial) {
    // Arc(0, 0, 10, 10) from the radial to (10, 5), angle 0, to the radial to (5, 0), angle 90:
    // the upper right quarter only.
    Canvas canvas(12, 12);
    Painted painted(canvas);
    canvas.Dc().Arc(0, 0, 10, 10, 10, 5, 5, 0);
    const Art art = canvas.Art();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (art[size_t(y)][size_t(x)] != '.') {
                EXPECT_TRUE(x >= 5 && y < 5) << x << "," << y << Join(art);
            }
    EXPECT_EQ(art[3][9], '#') << Join(art);

    // The other way round is the remaining three quarters.
    Canvas rest(12, 12);
    Painted restPainted(rest);
    rest.Dc().Arc(0, 0, 10, 10, 5, 0, 10, 5);
    const Pixels quarter = canvas.PixelsNot(0xFFFFFF);
    for (const auto& p : rest.PixelsNot(0xFFFFFF))
        EXPECT_EQ(std::count(quarter.begin(), quarter.end(), p), 0)
            << "pixel " << p.first << "," << p.second << " in both arcs";
}

// The exact target paints the pixels the shared GDI geometry gives, which the raster tests
// hold against real GDI (small_arc_10_*, small_pie_16x8 among the reference cases).
TEST(ArcTest, QuartersAndAWholeArcPaintWhatTheRasterTargetDraws) {
    const RECT box{0, 0, 10, 10};
    const POINT radials[5][2] = {{{10, 5}, {5, 0}},
                                 {{5, 0}, {0, 5}},
                                 {{0, 5}, {5, 10}},
                                 {{5, 10}, {10, 5}},
                                 {{7, 5}, {30, 5}}};
    for (const auto& r : radials) {
        Canvas canvas(12, 12);
        Painted painted(canvas);
        canvas.Dc().Arc(box.left, box.top, box.right, box.bottom, r[0].x, r[0].y, r[1].x, r[1].y);
        pelmora::RasterTarget raster(12, 12);
        CDC dc(&raster);
        dc.Arc(box.left, box.top, box.right, box.bottom, r[0].x, r[0].y, r[1].x, r[1].y);
        EXPECT_EQ(Join(canvas.Art()), Join(RasterArt(raster))) << r[0].x << "," << r[0].y;
    }
}

TEST(PieTest, RadiiMeetAtTheBoxCentrePixel) {
    // The radii of Pie(0, 0, 10, 10) meet at the pixel (5, 5), which the outline inks.
    Canvas canvas(12, 12);
    Painted painted(canvas);
    canvas.Dc().Pie(0, 0, 10, 10, 10, 5, 5, 0);
    const Art art = canvas.Art();
    EXPECT_EQ(art[5][5], '#') << Join(art);
    EXPECT_EQ(art[3][7], 'o') << Join(art);
    for (int y = 6; y < 12; ++y)
        EXPECT_EQ(art[size_t(y)], std::string(12, '.')) << Join(art);
}

TEST(PieTest, LowerLeftQuarterOfAWideBoxPaintsWhatTheRasterTargetDraws) {
    // Box 0..16 by 0..8: centre pixel (8, 4); from the radial at 180 degrees to 270.
    Canvas canvas(17, 9);
    Painted painted(canvas);
    canvas.Dc().Pie(0, 0, 16, 8, 0, 4, 8, 8);
    pelmora::RasterTarget raster(17, 9);
    {
        CDC dc(&raster);
        CPen pen(PS_SOLID, 1, 0x000000);
        CBrush brush(kRed);
        CPen* pOldPen = dc.SelectObject(&pen);
        CBrush* pOldBrush = dc.SelectObject(&brush);
        dc.Pie(0, 0, 16, 8, 0, 4, 8, 8);
        dc.SelectObject(pOldPen);
        dc.SelectObject(pOldBrush);
    }
    const Art art = canvas.Art();
    EXPECT_EQ(Join(art), Join(RasterArt(raster)));
    EXPECT_EQ(art[5][4], 'o') << Join(art);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(art[size_t(y)], std::string(17, '.')) << Join(art);
}

// --- polygons

TEST(PolygonTest, PentagramFillsAlternateAndInksEveryVertex) {
    const POINT star[5] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    Canvas canvas(22, 21);
    Painted painted(canvas);
    canvas.Dc().Polygon(star, 5);
    for (const POINT& p : star)
        EXPECT_EQ(canvas.Pixel(p.x, p.y), 0x000000u) << "vertex " << p.x << "," << p.y;
    EXPECT_EQ(canvas.Pixel(10, 11), 0xFFFFFFu) << "the centre is crossed twice: outside";
    EXPECT_EQ(canvas.Pixel(10, 5), kRed) << "top point";
    EXPECT_EQ(canvas.Pixel(3, 8), kRed) << "left point";
    EXPECT_EQ(canvas.Pixel(13, 15), kRed) << "lower right point";
}

TEST(PolygonTest, FillLeavesOutTheRightAndBottomEdgesOfThePath) {
    // Without an outline, a square through (0,0)..(4,4) fills 0..3 both ways.
    const POINT square[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    Canvas canvas(6, 6);
    Painted painted(canvas);
    canvas.Dc().SelectStockObject(NULL_PEN);
    canvas.Dc().Polygon(square, 4);
    canvas.Dc().SelectStockObject(BLACK_PEN);
    EXPECT_EQ(Join(canvas.Art()),
              Join({"oooo..", "oooo..", "oooo..", "oooo..", "......", "......"}));
}

// --- wide pens

struct WideCase {
    const char* name;
    int nWidth;
    int nFirst; // the columns the vertical line at x = 31 covers
    int nLast;
};

// By name: the struct's padding bytes are never printed.
void PrintTo(const WideCase& c, std::ostream* os) {
    *os << c.name;
}

class WidePenTest : public testing::TestWithParam<WideCase> {};

TEST_P(WidePenTest, CentresOnThePathAndLeansUpLeft) {
    Canvas canvas(64, 40);
    Painted painted(canvas, PS_SOLID, GetParam().nWidth);
    canvas.Dc().MoveTo(31, 10);
    canvas.Dc().LineTo(31, 30);
    const std::string row = canvas.Art()[20];
    const std::string expected = std::string(size_t(GetParam().nFirst), '.') +
                                 std::string(size_t(GetParam().nLast - GetParam().nFirst + 1), '#');
    EXPECT_EQ(row.substr(0, expected.size() + 1), expected + ".");
}

INSTANTIATE_TEST_SUITE_P(Widths, WidePenTest,
                         testing::Values(WideCase{"One", 1, 31, 31}, WideCase{"Two", 2, 30, 31},
                                         WideCase{"Three", 3, 30, 32}, WideCase{"Four", 4, 29, 32},
                                         WideCase{"Five", 5, 29, 33}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WidePenTest, CapsAndJoinsAreRound) {
    Canvas canvas(20, 20);
    Painted painted(canvas, PS_SOLID, 5);
    canvas.Dc().MoveTo(5, 5);
    canvas.Dc().LineTo(14, 5);
    canvas.Dc().LineTo(14, 14);
    const Art art = canvas.Art();
    // The cap at the start reaches 2 pixels beyond it, with its corners cut.
    EXPECT_EQ(art[5].substr(0, 4), "...#") << Join(art);
    EXPECT_EQ(art[3][3], '.') << Join(art);
    EXPECT_EQ(art[3][4], '#') << Join(art);
    // The outer corner of the join is rounded off, its inside filled.
    EXPECT_EQ(art[3][16], '.') << Join(art);
    EXPECT_EQ(art[3][15], '#') << Join(art);
    EXPECT_EQ(art[7][12], '#') << Join(art);
}

// --- pen styles

struct StyleCase {
    const char* name;
    int nStyle;
    int nWidth;
    std::string row; // the first 48 pixels of a line from x = 0 to 60
};

void PrintTo(const StyleCase& c, std::ostream* os) {
    *os << c.name;
}

class PenStyleTest : public testing::TestWithParam<StyleCase> {};

TEST_P(PenStyleTest, PatternAlongTheLine) {
    Canvas canvas(60, 8);
    Painted painted(canvas, GetParam().nStyle, GetParam().nWidth);
    canvas.Dc().MoveTo(0, 4);
    canvas.Dc().LineTo(60, 4);
    EXPECT_EQ(canvas.Art()[4].substr(0, 48), GetParam().row);
}

std::string Pattern(std::initializer_list<int> dashes) {
    std::string s;
    while (s.size() < 48) {
        bool bOn = true;
        for (int n : dashes) {
            s += std::string(size_t(n), bOn ? '#' : '.');
            bOn = !bOn;
        }
    }
    return s.substr(0, 48);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, PenStyleTest,
    testing::Values(StyleCase{"Solid", PS_SOLID, 1, std::string(48, '#')},
                    StyleCase{"Dash", PS_DASH, 1, Pattern({18, 6})},
                    StyleCase{"Dot", PS_DOT, 1, Pattern({3, 3})},
                    StyleCase{"DashDot", PS_DASHDOT, 1, Pattern({9, 6, 3, 6})},
                    StyleCase{"DashDotDot", PS_DASHDOTDOT, 1, Pattern({9, 3, 3, 3, 3, 3})},
                    StyleCase{"DashOfWidthZero", PS_DASH, 0, Pattern({18, 6})},
                    StyleCase{"DashWiderThanOneIsSolid", PS_DASH, 2, std::string(48, '#')},
                    StyleCase{"NullDrawsNothing", PS_NULL, 1, std::string(48, '.')},
                    StyleCase{"InsideFrameIsSolid", PS_INSIDEFRAME, 1, std::string(48, '#')},
                    StyleCase{"UnknownIsSolid", 77, 1, std::string(48, '#')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PenStyleTest, PatternRunsOnRoundARectangle) {
    // The dots continue from one side to the next: 3 on, 3 off along the whole outline.
    Canvas canvas(12, 12);
    Painted painted(canvas, PS_DOT, 1);
    canvas.Dc().SelectStockObject(NULL_BRUSH);
    canvas.Dc().Rectangle(0, 0, 11, 11);
    canvas.Dc().SelectStockObject(WHITE_BRUSH);
    const Art art = canvas.Art();
    // The path runs counterclockwise from the top-right corner: leftwards along the top, down
    // the left side, along the bottom and up the right side (as real GDI draws it).
    EXPECT_EQ(art[0].substr(0, 11), "..###...###") << Join(art);
    std::string left, right;
    for (int y = 0; y < 11; ++y) {
        left += art[size_t(y)][0];
        right += art[size_t(y)][10];
    }
    EXPECT_EQ(left, "..###...###") << Join(art);
    EXPECT_EQ(right, "#.###...###") << Join(art);
    EXPECT_EQ(art[10].substr(0, 11), "#...###...#") << Join(art);
}

// --- antialiasing

TEST(SmoothTest, ExactByDefaultAntialiasedWhenAsked) {
    auto colours = [](bool bSmooth) {
        Canvas canvas(24, 24);
        canvas.Target().SetSmooth(bSmooth);
        Painted painted(canvas);
        canvas.Dc().SelectStockObject(NULL_BRUSH);
        canvas.Dc().Ellipse(1, 1, 22, 20);
        canvas.Dc().MoveTo(0, 23);
        canvas.Dc().LineTo(23, 2);
        canvas.Dc().SelectStockObject(WHITE_BRUSH);
        std::set<COLORREF> seen;
        for (const auto& [x, y] : canvas.PixelsNot(0xFFFFFF))
            seen.insert(canvas.Pixel(x, y));
        return seen;
    };
    EXPECT_EQ(colours(false), std::set<COLORREF>{0x000000});
    EXPECT_GT(colours(true).size(), 3u) << "antialiased edges have shades of grey";
}

// A pie whose radials meet the same vertex is the whole ellipse with its radius drawn, from the
// centre to that vertex, in smooth drawing as in exact drawing.
TEST(SmoothTest, AWholePieDrawsItsRadius) {
    for (bool bSmooth : {false, true}) {
        Canvas canvas(44, 44);
        canvas.Target().SetSmooth(bSmooth);
        Painted painted(canvas);
        canvas.Dc().SelectStockObject(NULL_BRUSH);
        canvas.Dc().Pie(1, 1, 42, 42, 41, 21, 41, 21);
        canvas.Dc().SelectStockObject(WHITE_BRUSH);
        EXPECT_NE(canvas.Pixel(31, 21), 0xFFFFFFu) << (bSmooth ? "smooth" : "exact");
        EXPECT_EQ(canvas.Pixel(21, 31), 0xFFFFFFu) << (bSmooth ? "smooth" : "exact");
    }
}

// --- text

class TextTest : public testing::Test {
protected:
    // The ink of text drawn in black at (60, 30) with the alignment and mode, as the
    // bounding box of the pixels that are not the background.
    QRect Ink(UINT nAlign, int nBkMode = TRANSPARENT, COLORREF crBk = 0xFFFFFF,
              const char* lpszUtf8 = "断路器 E") {
        const CString text = pelmora::AfxUtf8(lpszUtf8);
        Canvas canvas(120, 60);
        canvas.Dc().SetTextAlign(nAlign);
        canvas.Dc().SetBkMode(nBkMode);
        canvas.Dc().SetBkColor(crBk);
        canvas.Dc().TextOut(60, 30, text);
        m_extent = canvas.Dc().GetTextExtent(text);
        QRect box;
        for (const auto& [x, y] : canvas.PixelsNot(0xFFFFFF))
            box |= QRect(x, y, 1, 1);
        if (nBkMode == OPAQUE)
            m_bkColour = canvas.Pixel(box.left(), box.top());
        return box;
    }

    CSize m_extent;
    COLORREF m_bkColour = 0;
};

TEST_F(TextTest, ChineseTextHasTheCjkFontsMetrics) {
    const QRect ink = Ink(TA_LEFT | TA_TOP);
    EXPECT_FALSE(ink.isEmpty()) << "nothing drawn";
    // 9 points at 96 dpi: 12-pixel characters, three CJK ones and " E".
    EXPECT_GE(m_extent.cx, 3 * 12 + 8);
    EXPECT_LE(m_extent.cx, 3 * 12 + 14);
    EXPECT_GE(m_extent.cy, 12);
    EXPECT_LE(m_extent.cy, 16);
}

TEST_F(TextTest, AlignmentPlacesTheTextCellAroundThePoint) {
    const QRect topLeft = Ink(TA_LEFT | TA_TOP);
    EXPECT_GE(topLeft.left(), 60);
    EXPECT_LE(topLeft.left(), 62);
    EXPECT_GE(topLeft.top(), 30);
    EXPECT_LE(topLeft.bottom(), 30 + m_extent.cy - 1);

    const QRect right = Ink(TA_RIGHT | TA_TOP);
    EXPECT_LE(right.right(), 59);
    EXPECT_GE(right.right(), 55);
    EXPECT_EQ(right.top(), topLeft.top());
    EXPECT_EQ(right.width(), topLeft.width());

    const QRect centre = Ink(TA_CENTER | TA_TOP);
    EXPECT_NEAR(centre.center().x(), 60, 3);

    const QRect bottom = Ink(TA_LEFT | TA_BOTTOM);
    EXPECT_EQ(bottom.top(), topLeft.top() - m_extent.cy);

    // On the baseline: capital letters stand on it, so their ink ends just above y.
    const QRect baseline = Ink(TA_LEFT | TA_BASELINE, TRANSPARENT, 0xFFFFFF, "EH");
    EXPECT_EQ(baseline.bottom(), 29);
}

TEST_F(TextTest, OpaqueModeFillsTheTextCellWithTheBackgroundColour) {
    const QRect cell = Ink(TA_LEFT | TA_TOP, OPAQUE, kBlue);
    EXPECT_EQ(cell, QRect(60, 30, m_extent.cx, m_extent.cy));
    EXPECT_EQ(m_bkColour, kBlue);
}

// --- fills, frames and the focus rectangle

TEST(FillTest, FillsAndFramesLeaveOutTheRightAndBottomEdges) {
    Canvas canvas(8, 6);
    CBrush blue(kBlue);
    canvas.Dc().FillSolidRect(1, 1, 3, 2, kRed);
    const CRect frame(4, 0, 8, 5), black(5, 1, 7, 4), all(0, 0, 8, 6);
    canvas.Dc().FrameRect(&frame, &blue);
    canvas.Dc().FillRect(&black, CBrush::FromHandle(GetStockObject(BLACK_BRUSH)));
    canvas.Dc().FillRect(&all, CBrush::FromHandle(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(Join(canvas.Art()), Join({
                                      "....bbbb",
                                      ".ooob##b",
                                      ".ooob##b",
                                      "....b##b",
                                      "....bbbb",
                                      "........",
                                  }));
}

TEST(FocusRectTest, InvertsEveryOtherFramePixelAndASecondCallTakesItAway) {
    Canvas canvas(8, 6);
    canvas.Dc().FillSolidRect(0, 0, 8, 6, 0x000000);
    const CRect rc(1, 1, 7, 5);
    canvas.Dc().DrawFocusRect(&rc);
    EXPECT_EQ(Join(canvas.Art()), Join({
                                      "########",
                                      "#.#.#.##",
                                      "######.#",
                                      "#.######",
                                      "##.#.#.#",
                                      "########",
                                  }));
    canvas.Dc().DrawFocusRect(&rc);
    EXPECT_EQ(canvas.PixelsNot(0x000000), Pixels{});
}

// --- mapping and large coordinates

TEST(MappingTest, ScaleMultipliesCoordinatesPenWidthsAndFrames) {
    Canvas canvas(20, 20);
    canvas.Target().SetMapping(QPoint(2, 1), 3);
    Painted painted(canvas);
    canvas.Dc().MoveTo(0, 0);
    canvas.Dc().LineTo(4, 0);                    // painter pixels 2..13 of row 1, 3 pixels wide
    canvas.Dc().FillSolidRect(1, 2, 2, 1, kRed); // painter x 5..10, y 7..9
    const Art art = canvas.Art();
    EXPECT_EQ(art[0].substr(0, 17), ".##############..") << Join(art);
    EXPECT_EQ(art[2].substr(0, 17), ".##############..") << Join(art);
    EXPECT_EQ(art[3].substr(0, 17), ".................") << Join(art);
    EXPECT_EQ(art[7].substr(0, 12), ".....oooooo.") << Join(art);
    EXPECT_EQ(art[9].substr(0, 12), ".....oooooo.") << Join(art);
    EXPECT_EQ(art[10].substr(0, 12), "............") << Join(art);
    // The font grows with the scale, so a text keeps its extent in logical units.
    EXPECT_EQ(canvas.Dc().GetTextExtent(pelmora::AfxUtf8("断")).cx, 12);
}

TEST(MappingTest, FarCoordinatesDrawOnlyWhatTheCanvasShows) {
    Canvas canvas(16, 16);
    Painted painted(canvas);
    CDC& dc = canvas.Dc();
    // A line a hundred million pixels long and a huge ellipse draw their visible part.
    dc.MoveTo(-100000000, 3);
    dc.LineTo(100000000, 3);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Ellipse(-100000000, 8, 100000000, 100000008);
    // Beyond the coordinate range of the original platform a call draws nothing.
    dc.MoveTo(-200000000, 12);
    dc.LineTo(200000000, 12);
    dc.SelectStockObject(WHITE_BRUSH);
    const Art art = canvas.Art();
    EXPECT_EQ(art[3], std::string(16, '#')) << Join(art);
    EXPECT_EQ(art[8], std::string(16, '#')) << Join(art);
    EXPECT_EQ(art[9], std::string(16, '.')) << Join(art);
    EXPECT_EQ(art[12], std::string(16, '.')) << Join(art);
}

TEST(MappingTest, APenWiderThanTheCanvasCoversIt) {
    Canvas canvas(16, 16);
    Painted painted(canvas, PS_SOLID, 2000000000);
    canvas.Dc().MoveTo(5000, 5000);
    canvas.Dc().LineTo(6000, 5000);
    EXPECT_EQ(canvas.PixelsNot(0x000000), Pixels{});
}

// --- the painter's device and state

// A few shapes with a hatched and a solid brush, a dashed and a wide pen, reaching past the
// picture's edges.
void DrawMixed(CDC& dc) {
    CPen dashed(PS_DASH, 1, 0x000000), wide(PS_SOLID, 3, kBlue);
    CBrush hatched, solid(0x00A000);
    hatched.CreateHatchBrush(HS_DIAGCROSS, kRed);
    CPen* pOldPen = dc.SelectObject(&dashed);
    CBrush* pOldBrush = dc.SelectObject(&hatched);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(0x00FFFF);
    dc.Rectangle(-4, 2, 20, 18);
    dc.SelectObject(&wide);
    dc.SelectObject(&solid);
    dc.Ellipse(14, -3, 38, 15);
    dc.Pie(2, 12, 30, 34, 30, 20, 2, 20);
    const POINT star[] = {{20, 4}, {36, 26}, {8, 10}, {34, 10}, {6, 26}};
    dc.Polygon(star, 5);
    dc.MoveTo(-5, 27);
    dc.LineTo(40, 1);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
}

struct DeviceCase {
    const char* name;
    QImage::Format format;
    int dx, dy; // the painter's translation
    int nScale; // the painter's scale
};

std::ostream& operator<<(std::ostream& os, const DeviceCase& c) {
    return os << c.name;
}

// The picture that draw (DrawMixed unless given) draws on an image of the format, through the
// painter's transform, in 32-bit pixels.
QImage DrawnOn(const DeviceCase& c, QImage::Format format,
               const std::function<void(CDC&)>& draw = DrawMixed) {
    QImage image(32 * c.nScale, 30 * c.nScale, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(c.dx, c.dy);
    painter.scale(c.nScale, c.nScale);
    pelmora::QtPainterTarget target(&painter);
    CDC dc(&target);
    draw(dc);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

class DeviceTest : public testing::TestWithParam<DeviceCase> {};

// Images of 32-bit pixels get their rows written straight; a 24-bit image goes through the
// painter's own fills. Both give the same pixels.
TEST_P(DeviceTest, PixelsWrittenIntoTheImageMatchThePaintersFills) {
    const DeviceCase& c = GetParam();
    const QImage direct = DrawnOn(c, c.format);
    const QImage painted = DrawnOn(c, QImage::Format_RGB888);
    ASSERT_EQ(direct.size(), painted.size());
    int nDiffering = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x)
            nDiffering += direct.pixel(x, y) != painted.pixel(x, y);
    EXPECT_EQ(nDiffering, 0);
    EXPECT_NE(direct.pixel(12 * c.nScale + c.dx, 8 * c.nScale + c.dy) & 0xFFFFFF, 0xFFFFFFu)
        << "nothing drawn";
}

// In a batch the target looks the painter up once; the picture is the one separate calls
// draw, and a focus rectangle in it still inverts what is under it.
TEST_P(DeviceTest, ABatchDrawsWhatSeparateCallsDraw) {
    auto draw = [](CDC& dc) {
        DrawMixed(dc);
        const RECT rc{3, 3, 25, 21};
        dc.DrawFocusRect(&rc);
        dc.FillSolidRect(4, 24, 10, 3, kBlue);
    };
    const QImage separate = DrawnOn(GetParam(), GetParam().format, draw);
    const QImage batched = DrawnOn(GetParam(), GetParam().format, [&draw](CDC& dc) {
        pelmora::DrawBatch batch(&dc);
        draw(dc);
    });
    EXPECT_TRUE(batched == separate);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceTest,
                         testing::Values(DeviceCase{"rgb32", QImage::Format_RGB32, 0, 0, 1},
                                         DeviceCase{"argb32", QImage::Format_ARGB32, 0, 0, 1},
                                         DeviceCase{"premultiplied",
                                                    QImage::Format_ARGB32_Premultiplied, 0, 0, 1},
                                         DeviceCase{"shifted", QImage::Format_RGB32, 5, -3, 1},
                                         DeviceCase{"scaled", QImage::Format_RGB32, 2, 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy of a target draws as the original does, exact or smooth, also once the original is
// gone.
TEST(SmoothTest, ACopyDrawsAsTheOriginalDoes) {
    for (bool bSmooth : {false, true}) {
        auto drawn = [bSmooth](bool bCopy) {
            QImage image(32, 30, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            auto pTarget = std::make_unique<pelmora::QtPainterTarget>(&painter);
            pTarget->SetSmooth(bSmooth);
            if (bCopy)
                pTarget = std::make_unique<pelmora::QtPainterTarget>(*pTarget);
            EXPECT_EQ(pTarget->IsSmooth(), bSmooth);
            CDC dc(pTarget.get());
            DrawMixed(dc);
            painter.end();
            return image;
        };
        EXPECT_TRUE(drawn(true) == drawn(false)) << (bSmooth ? "smooth" : "exact");
    }
}

TEST(SmoothTest, LeavesThePaintersPenBrushAndHintsAsTheyWere) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen pen(Qt::magenta, 4);
    const QBrush brush(Qt::cyan, Qt::Dense3Pattern);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.setBackground(QBrush(Qt::gray));
    pelmora::QtPainterTarget target(&painter);
    target.SetSmooth(true);
    CDC dc(&target);
    DrawMixed(dc);
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush(), brush);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(painter.backgroundMode(), Qt::TransparentMode);
    EXPECT_EQ(painter.background(), QBrush(Qt::gray));
}

} // namespace
