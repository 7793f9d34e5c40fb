// Every reference case, drawn through a device context on the raster target, against the
// picture real GDI drew from the same call list (cases/NAME.png, made by regen.sh).
#include "raster/CallList.h"
#include "raster/RasterCompare.h"

#include "platform/headless/RasterTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pelmora::test {
namespace {

namespace fs = std::filesystem;

// Holds pairs of files that share a stem: NAME.txt with the calls and NAME.png with the picture
// expected from them.
const fs::path kCases = fs::path(PELMORA_SOURCE_DIR) / "tests" / "raster" / "cases";

struct Case {
    std::string name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Looks for the .txt files alone; a call list without its PNG is still listed and then fails in
// the test.
std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const auto& entry : fs::directory_iterator(kCases))
        if (entry.path().extension() == ".txt")
            cases.push_back(Case{entry.path().stem().string()});
    // A directory iterator gives its entries in no specified order, so sorting keeps the order of
    // the tests the same from run to run.
    std::sort(cases.begin(), cases.end(),
              [](const Case& a, const Case& b) { return a.name < b.name; });
    return cases;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RasterCaseTest : public testing::TestWithParam<Case> {};

TEST_P(RasterCaseTest, DrawsWhatGdiDraws) {
    const std::string& name = GetParam().name;
    const std::string calls = ReadText(kCases / (name + ".txt"));
    int w = 0, h = 0;
    ASSERT_TRUE(CallListSize(calls, w, h)) << name << ".txt has no size line";
    Picture gdi;
    ASSERT_TRUE(ReadPng((kCases / (name + ".png")).string(), gdi.nWidth, gdi.nHeight, gdi.pixels))
        << "no picture " << name << ".png: run tests/raster/regen.sh";
    // The target below is sized from the size line, so a mismatch here means that list and PNG are
    // out of step, not that the drawing is wrong.
    ASSERT_EQ(gdi.nWidth, w);
    ASSERT_EQ(gdi.nHeight, h);

    RasterTarget target(w, h);
    CDC dc(&target);
    std::string error;
    // The player knows just the device context, so the `clear` command reaches the target's pixels
    // through this callback.
    ASSERT_TRUE(PlayCallList(
        calls, dc, [&](COLORREF cr) { target.Clear(cr); }, &error))
        << error;
    const Picture ours{w, h, target.Pixels()};
    ExpectSamePicture(name, ours, gdi);
}

// The file stem becomes the test's name, and gtest takes only letters, digits and underscores
// there, without duplicates.
INSTANTIATE_TEST_SUITE_P(Cases, RasterCaseTest, testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.name; });

// With no call lists the suite above would have nothing to compare, so this plain test fails
// instead.
TEST(RasterCaseTest, TheCasesAreThere) {
    EXPECT_FALSE(AllCases().empty()) << kCases;
}

} // namespace
} // namespace pelmora::test
