/*
 * Checks the arithmetic of CRect and CPoint with small hand-computed numbers: sizes, corners, hit
 * tests, emptiness, normalising, moving and growing. Each test builds its own rectangles, so no
 * state is shared, but within a test the later steps work on the result of the earlier ones.
 */
#include "platform/Rect.h"

#include <gtest/gtest.h>

namespace {

TEST(CRectTest, SizeAndCorners) {
    const CRect rc(10, 20, 110, 70);
    EXPECT_EQ(rc.Width(), 100);
    EXPECT_EQ(rc.Height(), 50);
    EXPECT_EQ(rc.Size(), CSize(100, 50));
    EXPECT_EQ(rc.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(rc.BottomRight(), CPoint(110, 70));
    // The middle of each axis: (10 + 110) / 2 = 60 and (20 + 70) / 2 = 45.
    EXPECT_EQ(rc.CenterPoint(), CPoint(60, 45));
    EXPECT_EQ(CRect(CPoint(1, 2), CPoint(3, 4)), CRect(1, 2, 3, 4));
    // Coordinates below zero: the centre rounds towards zero.
    EXPECT_EQ(CRect(-3, -3, 0, 0).CenterPoint(), CPoint(-1, -1));
}

TEST(CRectTest, PointsInsideExcludeTheRightAndBottomEdges) {
    const CRect rc(0, 0, 10, 5);
    struct Case {
        const char* name;
        CPoint pt;
        bool bInside;
    };
    // Left and top belong to the rectangle, right and bottom do not, so a width of 10 covers
    // columns 0 to 9.
    const Case cases[] = {
        {"top left corner", {0, 0}, true}, {"inside", {5, 2}, true},
        {"last column", {9, 4}, true},     {"right edge", {10, 2}, false},
        {"bottom edge", {5, 5}, false},    {"left of it", {-1, 2}, false},
        {"above it", {5, -1}, false},      {"bottom right corner", {10, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(rc.PtInRect(c.pt)), c.bInside);
    }
}

TEST(CRectTest, EmptyNullAndNormalised) {
    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_TRUE(CRect().IsRectEmpty());
    EXPECT_TRUE(CRect(0, 0, 0, 5).IsRectEmpty());
    EXPECT_TRUE(CRect(0, 0, 5, 0).IsRectEmpty());
    // The width is 0 - 5 = -5, and a rectangle is empty when either extent is zero or negative.
    // Null is narrower: all four coordinates must be zero.
    EXPECT_TRUE(CRect(5, 5, 0, 0).IsRectEmpty()) << "inverted";
    EXPECT_FALSE(CRect(5, 5, 0, 0).IsRectNull());
    EXPECT_FALSE(CRect(0, 0, 1, 1).IsRectEmpty());

    // Left is 10 and right is 2, so no x can be at least 10 and below 2. Swapping both pairs gives
    // (2, 4, 10, 8), which holds the point.
    CRect rc(10, 8, 2, 4);
    EXPECT_FALSE(rc.PtInRect(CPoint(5, 6)));
    rc.NormalizeRect();
    EXPECT_EQ(rc, CRect(2, 4, 10, 8));
    EXPECT_TRUE(rc.PtInRect(CPoint(5, 6)));
    rc.SetRectEmpty();
    EXPECT_TRUE(rc.IsRectNull());
}

TEST(CRectTest, OffsetAndInflate) {
    CRect rc(0, 0, 10, 10);
    rc.OffsetRect(5, -5);
    EXPECT_EQ(rc, CRect(5, -5, 15, 5));
    // Each side moves outwards: 5 - 2 = 3, -5 - 3 = -8, 15 + 2 = 17 and 5 + 3 = 8. Negative
    // amounts undo it.
    rc.InflateRect(2, 3);
    EXPECT_EQ(rc, CRect(3, -8, 17, 8));
    rc.InflateRect(-2, -3);
    EXPECT_EQ(rc, CRect(5, -5, 15, 5));

    CPoint pt(1, 2);
    pt.Offset(-3, 4);
    EXPECT_EQ(pt, CPoint(-2, 6));
    EXPECT_EQ(pt + CPoint(2, 2), CPoint(0, 8));
    EXPECT_EQ(pt - CPoint(2, 2), CPoint(-4, 4));
}

} // namespace
