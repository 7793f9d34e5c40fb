#include "Canvas.h"
#include "Support.h"

#include "symbols/Figure.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using pelmora::test::Canvas;
using pelmora::test::kBlue;

constexpr COLORREF kGrey = 0x808080; // the background, so that a white fill shows
constexpr COLORREF kWhite = 0xFFFFFF;

struct Expect {
    int x;
    int y;
    COLORREF cr;
};

struct FigureCase {
    const char* name;
    std::vector<LONG> words; // one record; the end marker follows
    int nTurn;               // 0 unrotated, 1 a half turn, 2 a full turn
    std::vector<Expect> pixels;
};

// By name: the struct's padding bytes are never printed.
void PrintTo(const FigureCase& c, std::ostream* os) {
    *os << c.name;
}

class FigurePictureTest : public testing::TestWithParam<FigureCase> {
protected:
    void TearDown() override { CFigure::RemoveAllFigures(); }
};

// Each record kind drawn through a CDC by CFigure::Draw with its origin at (20, 20).
TEST_P(FigurePictureTest, RecordKindsDrawTheirPixels) {
    CRect rc(-20, -20, 20, 20);
    CFigure* pFigure = new CFigure(1, "F", rc, 0);
    for (LONG w : GetParam().words)
        pFigure->m_data.Add(DWORD(w));
    pFigure->m_data.Add(DWORD(pelmora::figure::kEnd));

    Canvas canvas(40, 40, kGrey);
    CPoint pos(20, 20);
    COLORREF colours[1] = {kBlue};
    pFigure->Draw(&canvas.Dc(), pos, colours, 1, GetParam().nTurn);
    for (const Expect& e : GetParam().pixels)
        EXPECT_EQ(canvas.Pixel(e.x, e.y), e.cr) << "pixel " << e.x << "," << e.y;
}

INSTANTIATE_TEST_SUITE_P(
    Records, FigurePictureTest,
    testing::Values(
        // LINE from (0,0) to (6,0): pixels 20..25, the end left out; turned, 15..20.
        FigureCase{
            "Line", {1, 0, 1, 0, 0, 6, 0}, 0, {{20, 20, kBlue}, {25, 20, kBlue}, {26, 20, kGrey}}},
        FigureCase{"LineTurned",
                   {1, 0, 1, 0, 0, 6, 0},
                   1,
                   {{15, 20, kBlue}, {14, 20, kGrey}, {21, 20, kGrey}}},
        FigureCase{"WideDashedLineIsSolid",
                   {1, 1, 3, -10, 5, 10, 5},
                   0,
                   {{10, 24, kBlue}, {19, 25, kBlue}, {28, 26, kBlue}, {20, 27, kGrey}}},
        // RECTANGLE (0,0,6,4) filled white: outline 20..25 by 20..23.
        FigureCase{"Rectangle",
                   {2, 2, 0, 0, 6, 4},
                   0,
                   {{20, 20, kBlue}, {25, 23, kBlue}, {26, 24, kGrey}, {22, 21, kWhite}}},
        // Turned, the rectangle is a polygon through (20,20), (14,20), (14,16), (20,16).
        FigureCase{
            "RectangleTurned",
            {2, 2, 0, 0, 6, 4},
            1,
            {{14, 16, kBlue}, {20, 16, kBlue}, {17, 18, kWhite}, {13, 18, kGrey}, {21, 18, kGrey}}},
        // A full turn keeps the corners but draws a polygon, which inks the far corner too.
        FigureCase{"RectangleFullTurn", {2, 2, 0, 0, 6, 4}, 2, {{26, 24, kBlue}, {22, 21, kWhite}}},
        FigureCase{"RectangleHollow", {2, 0, 0, 0, 6, 4}, 0, {{20, 20, kBlue}, {22, 21, kGrey}}},
        // CYCLE (2,-2,8,2) filled: box 22..28 by 18..22; turned its centre goes to (-5, 0).
        FigureCase{
            "Cycle", {3, 1, 2, -2, 8, 2}, 0, {{25, 20, kBlue}, {22, 20, kBlue}, {15, 20, kGrey}}},
        FigureCase{"CycleTurned",
                   {3, 1, 2, -2, 8, 2},
                   1,
                   {{15, 20, kBlue}, {12, 20, kBlue}, {25, 20, kGrey}}},
        // ARC in the box (0,-4,8,4) from the radial to (0,0) to the one to (8,0): the lower
        // half; turned, the upper half of the box (-8,-4,0,4).
        FigureCase{"Arc",
                   {4, 0, 0, -4, 8, 4, 0, 0, 8, 0},
                   0,
                   {{23, 23, kBlue}, {23, 16, kGrey}, {23, 21, kGrey}}},
        FigureCase{
            "ArcTurned", {4, 0, 0, -4, 8, 4, 0, 0, 8, 0}, 1, {{15, 16, kBlue}, {15, 23, kGrey}}},
        FigureCase{"Pie",
                   {4, 1, 0, -4, 8, 4, 0, 0, 8, 0},
                   0,
                   {{23, 23, kBlue}, {23, 21, kBlue}, {23, 18, kGrey}}},
        // POLYGON, a triangle filled in the colour.
        FigureCase{"Polygon",
                   {5, 1, 3, 0, 0, 6, 0, 0, 6},
                   0,
                   {{21, 21, kBlue}, {26, 20, kBlue}, {25, 25, kGrey}}},
        FigureCase{"PolygonTurned",
                   {5, 1, 3, 0, 0, 6, 0, 0, 6},
                   1,
                   {{19, 19, kBlue}, {14, 20, kBlue}, {15, 15, kGrey}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the registry through the protected static map that CFigure exports.
struct RegistryWalk : CFigure {
    static std::vector<CFigure*> All() {
        std::vector<CFigure*> figures;
        POSITION pos = c_shapes.GetStartPosition();
        while (pos) {
            WORD wType;
            void* p;
            c_shapes.GetNextAssoc(pos, wType, p);
            figures.push_back(static_cast<CFigure*>(p));
        }
        return figures;
    }
};

// Every figure of the example library inks some pixels and stays inside its rectangle, so
// that nothing of it is cut off where a diagram gives it its rectangle's room; the round caps
// of the busbars' pens of width up to 5 reach 3 pixels beyond their lines' ends.
TEST(ExampleFiguresTest, EveryFigureDrawsInsideItsRectangle) {
    pelmora::test::TestBackend backend;
    ASSERT_TRUE(CFigure::OpenFigureFile(PELMORA_SOURCE_DIR "/examples/Figure.TXT", FALSE));
    const std::vector<CFigure*> figures = RegistryWalk::All();
    EXPECT_EQ(figures.size(), 40u);
    for (CFigure* pFigure : figures) {
        const CRect rc = pFigure->GetFigureRect();
        Canvas canvas(3 * rc.Width(), 3 * rc.Height());
        CPoint pos(rc.Width() - rc.left, rc.Height() - rc.top);
        pFigure->Draw(&canvas.Dc(), pos, COLORREF(0), 0.0);
        QRect ink;
        for (const auto& [x, y] : canvas.PixelsNot(0xFFFFFF))
            ink |= QRect(x, y, 1, 1);
        const QRect room = QRect(pos.x + rc.left, pos.y + rc.top, rc.Width() + 1, rc.Height() + 1)
                               .adjusted(-3, -3, 3, 3);
        EXPECT_FALSE(ink.isEmpty()) << pFigure->m_wType << " draws nothing";
        EXPECT_TRUE(room.contains(ink)) << pFigure->m_wType << " inks outside its rectangle";
    }
    CFigure::RemoveAllFigures();
}

} // namespace
