// The geometry's own bookkeeping against plain definitions: a pixel set against a bitmap of
// the same pixels, and a 1-pixel line, walked a row at a time, against its pixels rounded one
// by one from the exact line.
#include "platform/GdiRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace pelmora::gdi {
namespace {

using Pixel = std::pair<int, int>; // (y, x), the order of the runs

// The pixels of runs, checking that they come sorted by row and column, disjoint and with a
// gap between runs of one row.
std::set<Pixel> PixelsOf(const std::vector<gdi::Run>& runs) {
    std::set<Pixel> pixels;
    for (size_t i = 0; i < runs.size(); ++i) {
        const gdi::Run& r = runs[i];
        EXPECT_LT(r.x0, r.x1);
        if (i > 0) {
            const gdi::Run& p = runs[i - 1];
            EXPECT_TRUE(p.y < r.y || (p.y == r.y && p.x1 < r.x0))
                << "run " << i << " at row " << r.y << " is out of order or touches the one before";
        }
        for (int x = r.x0; x < r.x1; ++x)
            pixels.insert({r.y, x});
    }
    return pixels;
}

TEST(PixelSetTest, RunsInAnyOrderComeOutSortedAndMergedAsTheirPixels) {
    const RECT clip{-5, -4, 40, 30};
    std::mt19937 random(12);
    for (int nRound = 0; nRound < 200; ++nRound) {
        PixelSet set(clip);
        std::set<Pixel> expected;
        // Some rounds add in row order, as a shape built row by row does, some at random.
        const bool bOrdered = nRound % 2 == 0;
        int y = -8, x = -10;
        const int nRuns = int(random() % 30);
        for (int i = 0; i < nRuns; ++i) {
            if (bOrdered) {
                y += int(random() % 2);
                x = random() % 3 == 0 ? -10 + int(random() % 10) : x + int(random() % 6) - 1;
            } else {
                y = -8 + int(random() % 42);
                x = -10 + int(random() % 50);
            }
            const int x1 = x + 1 + int(random() % 8);
            set.Add(y, x, x1);
            for (int px = x; px < x1; ++px)
                if (y >= clip.top && y < clip.bottom && px >= clip.left && px < clip.right)
                    expected.insert({y, px});
            x = x1;
        }
        EXPECT_EQ(PixelsOf(set.Runs()), expected) << "round " << nRound;
        EXPECT_EQ(set.IsEmpty(), expected.empty());
    }
}

TEST(PixelSetTest, ResetEmptiesTheSetForANewClip) {
    PixelSet set(RECT{0, 0, 10, 10});
    set.Add(2, 0, 20);
    set.Add(1, 3, 4);
    set.Reset(RECT{5, 0, 8, 10});
    EXPECT_TRUE(set.IsEmpty());
    set.Add(1, 0, 20);
    EXPECT_EQ(set.Runs(), (std::vector<gdi::Run>{{1, 5, 8}}));
}

// The pixels of the 1-pixel line from a to b inside the clip, b left out, each rounded on
// the exact line, a half toward minus infinity.
std::set<Pixel> LinePixels(Point a, Point b, const RECT& clip) {
    const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
    const std::int64_t n = std::max(std::abs(dx), std::abs(dy));
    auto round = [n](std::int64_t v) {
        // floor(v / n + 1/2), a half down: ceil((2v - n) / 2n).
        const std::int64_t num = 2 * v - n, den = 2 * n;
        return num >= 0 ? (num + den - 1) / den : -((-num) / den);
    };
    std::set<Pixel> pixels;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t x =
            std::abs(dx) >= std::abs(dy) ? a.x + (dx < 0 ? -i : i) : a.x + round(i * dx);
        const std::int64_t y =
            std::abs(dx) >= std::abs(dy) ? a.y + round(i * dy) : a.y + (dy < 0 ? -i : i);
        if (y >= clip.top && y < clip.bottom && x >= clip.left && x < clip.right)
            pixels.insert({int(y), int(x)});
    }
    return pixels;
}

struct LineCase {
    const char* name;
    Point a;
    Point b;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class SolidLineTest : public testing::TestWithParam<LineCase> {};

// Both ways along each line: the rows come from the top whichever way it runs.
TEST_P(SolidLineTest, InksThePixelsRoundedOnTheExactLine) {
    const LineCase& c = GetParam();
    const RECT clip{0, 0, 64, 48};
    Style style;
    style.pen = Pen{};
    Shape shape;
    for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
        Line(shape, clip, style, a, b);
        EXPECT_EQ(PixelsOf(shape.outline.Runs()), LinePixels(a, b, clip))
            << "from (" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << ")";
        EXPECT_TRUE(shape.fill.IsEmpty());
        EXPECT_TRUE(shape.gaps.IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SolidLineTest,
    testing::Values(
        LineCase{"level", {3, 5}, {40, 5}}, LineCase{"upright", {7, 2}, {7, 30}},
        LineCase{"diagonal", {2, 2}, {30, 30}}, LineCase{"antidiagonal", {30, 2}, {2, 30}},
        LineCase{"shallow", {1, 3}, {50, 20}}, LineCase{"steep", {5, 1}, {19, 44}},
        LineCase{"shallowRising", {1, 40}, {60, 11}}, LineCase{"steepRising", {40, 45}, {31, 2}},
        LineCase{"halvesOnEveryOtherPixel", {0, 0}, {10, 5}},
        LineCase{"onePixelStep", {10, 10}, {11, 11}}, LineCase{"twoPixels", {10, 10}, {12, 9}},
        LineCase{"inFromTheLeft", {-30, -7}, {20, 15}},
        LineCase{"outPastTheCorner", {50, 30}, {90, 70}},
        LineCase{"acrossTheWholeClip", {-100, -40}, {150, 90}},
        LineCase{"steepAcross", {-20, -200}, {60, 300}},
        LineCase{"farOutside", {-500, -300}, {-100, 600}},
        LineCase{"longMostlyOutside", {-(std::int64_t(1) << 20), 20}, {std::int64_t(1) << 20, 24}}),
    [](const auto& info) { return std::string(info.param.name); });

// A pen or a box far larger than the picture: the call works out only what reaches the
// 48 x 40 clip, so the runs it offers stay a few per row of the clip, whatever the pen's width
// (walking every tip's rows along the ellipse offered billions, and a region's outline took
// gigabytes). What it draws is checked too: the whole clip, or none of it.
struct CostCase {
    const char* name;
    int nPenWidth;
    Box box;
    bool bPie;
    bool bInked; // the outline covers the clip; otherwise it misses it and the fill covers it
    friend void PrintTo(const CostCase& c, std::ostream* os) { *os << c.name; }
};

class WorkTest : public testing::TestWithParam<CostCase> {};

TEST_P(WorkTest, ACallCostsNoMoreThanThePicture) {
    const CostCase& c = GetParam();
    const RECT clip{0, 0, 48, 40};
    Style style;
    style.pen = Pen{c.nPenWidth, {}, false};
    style.bFill = true;
    Shape shape;
    if (c.bPie)
        Pie(shape, clip, style, c.box, Point{100, 0}, Point{0, 100});
    else
        Ellipse(shape, clip, style, c.box);
    EXPECT_LE(shape.outline.Adds(), 40u * 16);
    EXPECT_LE(shape.fill.Adds(), 40u * 16);
    std::set<Pixel> all;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x)
            all.insert({y, x});
    EXPECT_EQ(PixelsOf(shape.outline.Runs()), c.bInked ? all : std::set<Pixel>{});
    if (!c.bInked) {
        EXPECT_EQ(PixelsOf(shape.fill.Runs()), all);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FarBeyondTheClip, WorkTest,
    testing::Values(
        CostCase{"pieWithAPenWiderThanItsBox", 65536, {-32767, -32767, 32767, 32767}, true, true},
        CostCase{
            "ellipseWithAPenThatFallsShort", 60000, {-32767, -32767, 32767, 32767}, false, false},
        CostCase{"regionEllipseWithAPenOfTwoToTheTwentyOne",
                 1 << 21,
                 {-(1 << 20), -(1 << 20), 1 << 20, 1 << 20},
                 false,
                 true},
        CostCase{"regionEllipseWithAPenThatFallsShort",
                 1 << 21,
                 {-(1 << 24), -(1 << 24), 1 << 24, 1 << 24},
                 false,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A 1-pixel pen drawn at zoom 2: its dashes are twice as long (36 on, 12 off), and it is two
// pixels wide, leaning up and left as every even width does, so the level line at device row
// 4 inks rows 3 and 4 only, and each dash from the one pixel before its first.
TEST(ZoomedPenTest, DashesLengthenAndAnEvenWidthLeansUp) {
    DrawState st{};
    st.pen.lopnStyle = PS_DASH;
    st.pen.lopnWidth.x = 1;
    st.brush.lbStyle = BS_NULL;
    const Style style = StyleOf(st, 2);
    const RECT clip{0, 0, 120, 10};
    Shape shape;
    Line(shape, clip, style, Point{0, 4}, Point{110, 4});
    std::set<Pixel> expected;
    for (int x = 0; x < 110; ++x)
        if (x % 48 < 36 || x % 48 == 47)
            for (int y : {3, 4})
                expected.insert({y, x});
    EXPECT_EQ(PixelsOf(shape.outline.Runs()), expected);
}

} // namespace
} // namespace pelmora::gdi
