/*
 * Judges a drawn picture against the one GDI drew and decides whether the running test fails.
 * ExpectSamePicture counts the agreeing pixels, looks the name up among the known mismatches in
 * pending.txt, and then either demands equality or holds the picture to its recorded share of
 * matching ink. The share is taken over inked pixels, since a mostly white picture would otherwise
 * score high whatever was drawn. When the pictures differ, ours is saved as a PNG, and a failure
 * message carries a text map of the differences.
 */
#include "raster/RasterCompare.h"

#include "raster/CallList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace pelmora::test {

// Walks both pixel arrays up to the end of the shorter one.
Agreement Compare(const Picture& ours, const Picture& gdi) {
    Agreement a;
    for (size_t i = 0; i < ours.pixels.size() && i < gdi.pixels.size(); ++i) {
        const COLORREF p = ours.pixels[i], q = gdi.pixels[i];
        a.nSame += p == q;
        // A pixel that is white in both counts for neither ink figure. Since at least one is inked
        // here, p == q means the same ink in both. With white/white, black/black and black/white,
        // nSame is 2, nInkSame 1 and nInkUnion 2.
        if (p != 0xFFFFFF || q != 0xFFFFFF) {
            ++a.nInkUnion;
            a.nInkSame += p == q;
        }
    }
    return a;
}

std::string DifferenceArt(const Picture& ours, const Picture& gdi) {
    // The box starts inside out, so the first difference sets all four sides, and x1 still at -1
    // afterwards means there was none.
    int x0 = ours.nWidth, y0 = ours.nHeight, x1 = -1, y1 = -1;
    auto at = [](const Picture& p, int x, int y) {
        return p.pixels[size_t(y) * size_t(p.nWidth) + size_t(x)];
    };
    for (int y = 0; y < ours.nHeight; ++y)
        for (int x = 0; x < ours.nWidth; ++x)
            if (at(ours, x, y) != at(gdi, x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {};
    // Some context around the differences, and no more than a screenful.
    x0 = std::max(x0 - 2, 0);
    y0 = std::max(y0 - 2, 0);
    // The cap counts from the widened x0 and so leaves at most 100 columns. Differences in columns
    // 50 to 300 of a picture 400 wide give x0 = 48 and x1 = min(302, 399, 147) = 147.
    x1 = std::min({x1 + 2, ours.nWidth - 1, x0 + 99});
    y1 = std::min({y1 + 2, ours.nHeight - 1, y0 + 79});
    std::string s = "columns " + std::to_string(x0) + ".." + std::to_string(x1) + ", rows " +
                    std::to_string(y0) + ".." + std::to_string(y1) +
                    " ('o' ours only, 'g' GDI only, 'x' other colours)\n";
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const COLORREF p = at(ours, x, y), q = at(gdi, x, y);
            // Equality is tested first, so in the later branches the colours differ and at most
            // one of them is white.
            s += p == q          ? (p == 0xFFFFFF ? '.' : '#')
                 : q == 0xFFFFFF ? 'o'
                 : p == 0xFFFFFF ? 'g'
                                 : 'x';
        }
        s += '\n';
    }
    return s;
}

namespace {

// The cases the raster target does not match yet, with the share of inked pixels it gets
// right (inksame inkunion): pending.txt beside the cases.
struct Pending {
    long nInkSame;
    long nInkUnion;
};

// Read once, at the first call. If the file cannot be opened, the map stays empty and every
// picture has to match exactly.
const std::map<std::string, Pending>& PendingCases() {
    static const std::map<std::string, Pending> pending = [] {
        std::map<std::string, Pending> m;
        std::ifstream in(std::string(PELMORA_SOURCE_DIR) + "/tests/raster/pending.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string name;
            Pending p{};
            // Blank lines, lines starting with '#' and lines without a name and two numbers are
            // skipped.
            if (line.empty() || line[0] == '#' || !(words >> name >> p.nInkSame >> p.nInkUnion))
                continue;
            m[name] = p;
        }
        return m;
    }();
    return pending;
}

} // namespace

void ExpectSamePicture(const std::string& name, const Picture& ours, const Picture& gdi) {
    ASSERT_EQ(ours.nWidth, gdi.nWidth);
    ASSERT_EQ(ours.nHeight, gdi.nHeight);
    const Agreement a = Compare(ours, gdi);
    // Written before the verdict, so matching and failing pictures both get their line.
    if (const char* pReport = std::getenv("PELMORA_RASTER_REPORT")) {
        std::ofstream out(pReport, std::ios::app);
        out << name << ' ' << a.nSame << ' ' << ours.pixels.size() << ' ' << a.nInkSame << ' '
            << a.nInkUnion << '\n';
    }
    const auto it = PendingCases().find(name);
    // A pending picture that now matches fails the test as well, so that the list cannot keep
    // entries that are no longer needed.
    if (ours.pixels == gdi.pixels) {
        EXPECT_EQ(it, PendingCases().end()) << name << " matches now: take it off pending.txt";
        return;
    }
    std::filesystem::create_directories("raster-out");
    WritePng("raster-out/" + name + ".png", ours.nWidth, ours.nHeight, ours.pixels);
    // The shares are compared by cross-multiplying, which needs no division. With 90 of 100 on
    // record, 85 of 94 passes, as 85 * 100 = 8500 is at least 90 * 94 = 8460, while 84 of 94 fails
    // with 8400.
    if (it != PendingCases().end()) {
        // A known mismatch may not get worse.
        EXPECT_GE(double(a.nInkSame) * double(it->second.nInkUnion),
                  double(it->second.nInkSame) * double(a.nInkUnion))
            << name << ": " << a.nInkSame << " of " << a.nInkUnion
            << " inked pixels agree, fewer than the " << it->second.nInkSame << " of "
            << it->second.nInkUnion << " in pending.txt\n"
            << DifferenceArt(ours, gdi);
        return;
    }
    ADD_FAILURE() << name << ": " << a.nInkSame << " of " << a.nInkUnion
                  << " inked pixels agree; ours in raster-out/" << name << ".png\n"
                  << DifferenceArt(ours, gdi);
}

} // namespace pelmora::test
