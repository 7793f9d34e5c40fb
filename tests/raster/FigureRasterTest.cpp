// The figures of examples/Figure.TXT, each at scale 1 at four rotations, as the pelmora tool
// lays them out: the calls the renderers make are kept as gdi-render call lists
// (figures/CODE_VARIANT.txt, written from the recording target by the converter) with the
// pictures real GDI drew from them (figures/CODE_VARIANT.png, made by regen.sh). The raster
// target must draw those pictures; the tool's own test (tests/tools) renders the same
// figures with `pelmora render` against the same pictures.
//
// With PELMORA_WRITE_FIGURE_CALLS=DIR the test writes the call lists into DIR instead of
// checking them, for regen.sh.
#include "Support.h"
#include "raster/CallList.h"
#include "raster/RasterCompare.h"
#include "symbols/FigureSupport.h"

#include "platform/headless/RasterTarget.h"
#include "platform/headless/RecordingTarget.h"
#include "symbols/Figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pelmora::test {
namespace {

namespace fs = std::filesystem;

const fs::path kFigures = fs::path(PELMORA_SOURCE_DIR) / "tests" / "raster" / "figures";

// The rotations, as the tool's options give them.
struct Variant {
    const char* name;
    double angle;        // radians, for --angle
    int nTurn;           // for --turn; 0 when the angle is used
    const char* options; // the tool's options for it
};
const Variant kVariants[] = {{"angle0", 0.0, 0, ""},
                             {"angle0.3", 0.3, 0, " --angle 0.3"},
                             {"quarter", 1.5707963267948966, 0, " --angle 1.5707963267948966"},
                             {"turn1", 0.0, 1, " --turn 1"}};

constexpr int kMargin = 4;

// Where the tool puts one figure at scale 1, and the picture's size: the rotated rectangle,
// its corners rounded as the renderers round every point they turn, with a margin around it.
struct Layout {
    CPoint pos;
    int nWidth;
    int nHeight;
};

Layout LayOut(CFigure& figure, const Variant& v) {
    const CRect rc = figure.GetFigureRect();
    const double a = v.nTurn ? v.nTurn * 3.14159265 : v.angle;
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (const auto& [x, y] : {std::pair<double, double>{double(rc.left), double(rc.top)},
                               {double(rc.right), double(rc.top)},
                               {double(rc.right), double(rc.bottom)},
                               {double(rc.left), double(rc.bottom)}}) {
        double tx = x, ty = y;
        if (a != 0) {
            tx = std::round(x * std::cos(a) - y * std::sin(a));
            ty = std::round(x * std::sin(a) + y * std::cos(a));
        }
        left = std::min(left, tx);
        right = std::max(right, tx);
        top = std::min(top, ty);
        bottom = std::max(bottom, ty);
    }
    return Layout{CPoint(kMargin - int(std::floor(left)), kMargin - int(std::floor(top))),
                  int(std::ceil(right) - std::floor(left) + 1 + 2 * kMargin),
                  int(std::ceil(bottom) - std::floor(top) + 1 + 2 * kMargin)};
}

void Draw(CFigure& figure, CDC& dc, CPoint pos, const Variant& v) {
    COLORREF colours[1] = {0x000000};
    if (v.nTurn)
        figure.Draw(&dc, pos, colours, 1, v.nTurn);
    else
        figure.Draw(&dc, pos, colours[0], v.angle);
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FigureRasterTest : public FigureRegistryTest {};

TEST_F(FigureRasterTest, EveryFigureAtFourRotationsDrawsWhatGdiDraws) {
    TestBackend ui;
    const std::string path = std::string(PELMORA_SOURCE_DIR) + "/examples/Figure.TXT";
    ASSERT_NE(CFigure::OpenFigureFile(path.c_str(), FALSE), 0);
    const char* pWrite = std::getenv("PELMORA_WRITE_FIGURE_CALLS");
    int nCompared = 0;
    for (const auto& [wCode, pFigure] : Registry::Entries()) {
        for (const Variant& v : kVariants) {
            const std::string name = std::to_string(wCode) + "_" + v.name;
            SCOPED_TRACE(name);
            const Layout layout = LayOut(*pFigure, v);
            RecordingTarget recording;
            {
                CDC dc(&recording);
                Draw(*pFigure, dc, layout.pos, v);
            }
            std::string calls;
            ASSERT_TRUE(ToCallList(recording.Calls(), calls));
            calls = "# size " + std::to_string(layout.nWidth) + " " +
                    std::to_string(layout.nHeight) + "\n# pelmora render examples/Figure.TXT " +
                    "--code " + std::to_string(wCode) + v.options + "\n" + calls;
            if (pWrite) {
                std::ofstream(fs::path(pWrite) / (name + ".txt")) << calls;
                continue;
            }
            // The renderers still make the calls the picture was drawn from.
            ASSERT_EQ(calls, ReadText(kFigures / (name + ".txt")))
                << "the renderers changed: write the call lists again (regen.sh)";
            Picture gdi;
            ASSERT_TRUE(ReadPng((kFigures / (name + ".png")).string(), gdi.nWidth, gdi.nHeight,
                                gdi.pixels));
            RasterTarget target(layout.nWidth, layout.nHeight);
            {
                CDC dc(&target);
                Draw(*pFigure, dc, layout.pos, v);
            }
            ExpectSamePicture("figure_" + name,
                              Picture{layout.nWidth, layout.nHeight, target.Pixels()}, gdi);
            ++nCompared;
        }
    }
    if (!pWrite) {
        EXPECT_EQ(nCompared, 4 * int(Registry::Entries().size()));
    }
}

} // namespace
} // namespace pelmora::test
