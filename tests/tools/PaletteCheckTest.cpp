// The colour science of colors --check: CIEDE2000 on published test pairs, the colour-blindness
// simulations, the contrast ratio, and the findings on tables made to break each rule.
#include "PaletteCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace pelmora::tool {
namespace {

struct Pair {
    Lab x, y;
    double expected;
};

// Test data of Sharma, Wu and Dalal (2005), "The CIEDE2000 color-difference formula:
// implementation notes, supplementary test data and mathematical observations": among them
// the pairs where the mean hue wraps round, where one colour is grey and where the hue
// difference changes sign by a thousandth.
const Pair kSharma[] = {
    {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
    {{50.0, 3.1571, -77.2803}, {50.0, 0.0, -82.7485}, 2.8615},
    {{50.0, 2.8361, -74.0200}, {50.0, 0.0, -82.7485}, 3.4412},
    {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
    {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
    {{50.0, -1.0, 2.0}, {50.0, 0.0, 0.0}, 2.3669},
    {{50.0, 2.4900, -0.0010}, {50.0, -2.4900, 0.0009}, 7.1792},
    {{50.0, 2.4900, -0.0010}, {50.0, -2.4900, 0.0011}, 7.2195},
    {{50.0, -0.0010, 2.4900}, {50.0, 0.0009, -2.4900}, 4.8045},
    {{50.0, -0.0010, 2.4900}, {50.0, 0.0011, -2.4900}, 4.7461},
    {{50.0, 2.5, 0.0}, {50.0, 0.0, -2.5}, 4.3065},
    {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
    {{50.0, 2.5, 0.0}, {61.0, -5.0, 29.0}, 22.8977},
    {{50.0, 2.5, 0.0}, {56.0, -27.0, -3.0}, 31.9030},
    {{50.0, 2.5, 0.0}, {58.0, 24.0, 15.0}, 19.4535},
    {{50.0, 2.5, 0.0}, {50.0, 3.1736, 0.5854}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(PaletteCheckTest, Ciede2000MatchesThePublishedPairsBothWays) {
    for (const Pair& p : kSharma) {
        EXPECT_NEAR(Ciede2000(p.x, p.y), p.expected, 5e-5) << p.x.L << "," << p.x.a << "," << p.x.b;
        EXPECT_NEAR(Ciede2000(p.y, p.x), p.expected, 5e-5) << p.y.L << "," << p.y.a << "," << p.y.b;
    }
}

double Cie76(const Lab& x, const Lab& y) {
    return std::hypot(x.L - y.L, x.a - y.a, x.b - y.b);
}

// sRGB's primaries and white in CIELAB, as published for D65.
TEST(PaletteCheckTest, NormalVisionIsCielabOfSrgb) {
    const Lab white = Perceived({255, 255, 255}, Vision::Normal);
    EXPECT_NEAR(white.L, 100, 1e-3);
    EXPECT_NEAR(white.a, 0, 1e-3);
    EXPECT_NEAR(white.b, 0, 1e-3);
    const Lab red = Perceived({255, 0, 0}, Vision::Normal);
    EXPECT_NEAR(red.L, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.01);
    EXPECT_NEAR(red.b, 67.20, 0.01);
    const Lab blue = Perceived({0, 0, 255}, Vision::Normal);
    EXPECT_NEAR(blue.L, 32.30, 0.01);
    EXPECT_NEAR(blue.b, -107.86, 0.01);
}

// The simulations leave greys as they are (each row of a matrix sums to 1), take the pure
// primary to the matrix's column, and confuse what each deficiency confuses: the bundled
// table's 0.2-1 kV brown and 750 kV green under deuteranopia (CIE76 4.6 apart), its 500 kV
// red and 750 kV green under protanopia (10.3 apart, 112 in normal vision).
TEST(PaletteCheckTest, SimulationsKeepGreysAndConfuseWhatTheDeficiencyConfuses) {
    for (Vision v : kVisions)
        for (std::uint8_t g : {0, 64, 128, 200, 255}) {
            const std::array<double, 3> grey = SimulateLinear({g, g, g}, v);
            EXPECT_NEAR(grey[0], grey[1], 1e-5) << VisionName(v) << " " << int(g);
            EXPECT_NEAR(grey[1], grey[2], 1e-5) << VisionName(v) << " " << int(g);
        }
    const std::array<double, 3> green = SimulateLinear({0, 255, 0}, Vision::Tritanopia);
    EXPECT_NEAR(green[0], 0.0, 1e-9); // -0.076749 clipped to what a display shows
    EXPECT_NEAR(green[1], 0.930809, 1e-9);
    EXPECT_NEAR(green[2], 0.691367, 1e-9);

    const Rgb brown{0x8B, 0x5A, 0x2B}, green750{0x20, 0x8A, 0x30}, red{0xE0, 0x40, 0x10};
    EXPECT_NEAR(
        Cie76(Perceived(brown, Vision::Deuteranopia), Perceived(green750, Vision::Deuteranopia)),
        4.585, 0.01);
    EXPECT_NEAR(Cie76(Perceived(red, Vision::Protanopia), Perceived(green750, Vision::Protanopia)),
                10.269, 0.01);
    EXPECT_GT(Cie76(Perceived(red, Vision::Normal), Perceived(green750, Vision::Normal)), 100);
}

TEST(PaletteCheckTest, ContrastOnWhiteIsTheWcagRatio) {
    EXPECT_NEAR(ContrastOnWhite({0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(ContrastOnWhite({255, 255, 255}), 1.0, 1e-9);
    EXPECT_NEAR(ContrastOnWhite({0x76, 0x76, 0x76}), 4.54, 0.01); // the lightest 4.5:1 grey
    EXPECT_NEAR(ContrastOnWhite({0xF0, 0xE4, 0x42}), 1.32, 0.01); // Okabe-Ito yellow
}

// A table made to break each rule once, and the findings it gets: which entries, which rule,
// in which visions.
struct Table {
    const char* name;
    std::vector<PaletteEntry> entries;
    struct Expected {
        size_t first, second;
        std::vector<Vision> visions; // empty: a contrast finding
    };
    std::vector<Expected> findings;
};

void PrintTo(const Table& t, std::ostream* os) {
    *os << t.name;
}

const Table kTables[] = {
    {"Apart", {{"blue", {0x00, 0x72, 0xB2}}, {"vermilion", {0xD5, 0x5E, 0x00}}}, {}},
    // Two blues a shade apart: close for everyone.
    {"CloseForEveryone",
     {{"a", {0x00, 0x72, 0xB2}}, {"b", {0x00, 0x6C, 0xB8}}},
     {{0, 1, {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}}}},
    // Red and green of one lightness: far apart in normal vision, one colour without red or
    // green cones.
    {"RedAndGreen",
     {{"red", {0xB4, 0x5A, 0x3C}}, {"green", {0x6E, 0x78, 0x3C}}},
     {{0, 1, {Vision::Protanopia, Vision::Deuteranopia}}}},
    // Blue-green and grey-blue: apart for red-green deficiencies, not without blue cones.
    {"TritanOnly",
     {{"teal", {0x00, 0x80, 0x80}}, {"green", {0x20, 0x8A, 0x30}}},
     {{0, 1, {Vision::Tritanopia}}}},
    {"Faint", {{"black", {0, 0, 0}}, {"yellow", {0xF0, 0xE4, 0x42}}}, {{1, 1, {}}}},
    {"SameColourTwice",
     {{"a", {0x20, 0x20, 0x20}}, {"b", {0x80, 0x00, 0x00}}, {"c", {0x20, 0x20, 0x20}}},
     {{0, 2, {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}}}},
};

class PaletteFindingsTest : public testing::TestWithParam<Table> {};

TEST_P(PaletteFindingsTest, NameTheEntriesAndTheVisions) {
    const Table& t = GetParam();
    const std::vector<PaletteFinding> findings = CheckPalette(t.entries);
    ASSERT_EQ(findings.size(), t.findings.size()) << [&] {
        std::string s;
        for (const PaletteFinding& f : findings)
            s += DescribeFinding(f, t.entries) + "\n";
        return s;
    }();
    for (size_t i = 0; i < findings.size(); ++i) {
        const PaletteFinding& f = findings[i];
        EXPECT_EQ(f.first, t.findings[i].first);
        EXPECT_EQ(f.second, t.findings[i].second);
        std::vector<Vision> visions;
        for (const auto& [v, d] : f.differences) {
            visions.push_back(v);
            EXPECT_LT(d, kMinDifference);
        }
        EXPECT_EQ(visions, t.findings[i].visions) << DescribeFinding(f, t.entries);
        if (f.IsContrast()) {
            EXPECT_LT(f.contrast, kMinContrast);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, PaletteFindingsTest, testing::ValuesIn(kTables),
                         [](const testing::TestParamInfo<Table>& info) { return info.param.name; });

TEST(PaletteCheckTest, AFindingSaysWhoAndHowFar) {
    const std::vector<PaletteEntry> entries = {{"range 0 (35 kV)", {0xD4, 0xA0, 0x17}},
                                               {"range 1 (110 kV)", {0xD0, 0xA4, 0x17}}};
    const std::vector<PaletteFinding> findings = CheckPalette(entries);
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(DescribeFinding(findings[0], entries),
              "range 0 (35 kV) and range 1 (110 kV): ΔE2000 2.5 in normal vision, 0.8 under "
              "protanopia, 0.3 under deuteranopia, 1.8 under tritanopia; at least 10 wanted");
    EXPECT_EQ(DescribeFinding(findings[1], entries),
              "range 0 (35 kV): contrast 2.4:1 against white; at least 3:1 wanted");
}

} // namespace
} // namespace pelmora::tool
