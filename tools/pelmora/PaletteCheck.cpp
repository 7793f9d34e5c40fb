/*
 * Judges whether a palette's colours can be told apart, with normal sight and with three forms of
 * colour blindness, and whether each stands out on white. CheckPalette converts each entry to
 * CIELAB as seen under each vision, going through linear light and the simulation matrix, then
 * measures all pairs with the CIEDE2000 formula and each colour's contrast. Its findings refer to
 * entries by index, so DescribeFinding needs the same list to put them into words. Nothing is kept
 * between calls.
 */
#include "PaletteCheck.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace pelmora::tool {
namespace {

double Linear(std::uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// CIELAB of a colour in linear sRGB, D65 white.
Lab LabOfLinear(const std::array<double, 3>& rgb) {
    const auto [r, g, b] = rgb;
    // X and Z are divided by those of the white point, which the matrix rows add up to. White
    // therefore gives 1, 1, 1, hence L = 100 with a and b at 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    constexpr double d = 6.0 / 29.0;
    // Below d cubed, about 0.0089, a straight line replaces the cube root, whose slope has no
    // bound at zero. Black gives 4/29, and 116 * 4/29 - 16 makes L exactly 0.
    auto f = [](double t) { return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0; };
    return Lab{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The matrices of severity 1 in linear RGB.
using Matrix = std::array<std::array<double, 3>, 3>;
// Each row of these matrices adds up to 1 within rounding, so greys come out unchanged. The
// negative entries can push a result out of range, which SimulateLinear clamps.
constexpr Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                                 {0.114503, 0.786281, 0.099216},
                                 {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                                   {0.280085, 0.672501, 0.047413},
                                   {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia = {{{1.255528, -0.076749, -0.178779},
                                 {-0.078411, 0.930809, 0.147602},
                                 {0.004733, 0.691367, 0.303900}}};

std::string OneDecimal(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", d);
    return buf;
}

} // namespace

const char* VisionName(Vision v) {
    switch (v) {
    case Vision::Normal:
        return "normal vision";
    case Vision::Protanopia:
        return "protanopia";
    case Vision::Deuteranopia:
        return "deuteranopia";
    case Vision::Tritanopia:
        return "tritanopia";
    }
    return "";
}

// The CIEDE2000 difference with all three weighting factors at 1. It is 0 for equal colours and
// the same whichever comes first.
double Ciede2000(const Lab& x, const Lab& y) {
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    // Stretches a for colours near grey: g is 0.5 at zero chroma and falls towards 0 as chroma
    // grows. The constant in the divisor keeps it above zero even for two greys.
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double c1p = std::hypot(a1, x.b), c2p = std::hypot(a2, y.b);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0)
            return 0.0;
        const double h = Degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
    // A grey has no hue. The hue difference is then 0, and the sum h1 + h2 serves as the mean,
    // because the grey's own hue counts as 0.
    const bool bGrey = c1p * c2p == 0;

    const double dL = y.L - x.L, dC = c2p - c1p;
    double dh = 0;
    if (!bGrey) {
        dh = h2 - h1;
        // Takes the shorter way round the circle: from 350 to 20 degrees is -330, which becomes
        // 30.
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(Radians(dh / 2));

    const double lMean = (x.L + y.L) / 2, cpMean = (c1p + c2p) / 2;
    double hMean = h1 + h2;
    if (!bGrey) {
        // The mean must lie on that same shorter arc. For 350 and 20 the sum is 370, giving 5 and
        // not 185; for 200 and 10 it is 210, giving 285.
        if (std::abs(h1 - h2) <= 180)
            hMean = (h1 + h2) / 2;
        else if (h1 + h2 < 360)
            hMean = (h1 + h2 + 360) / 2;
        else
            hMean = (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Radians(hMean - 30)) +
                     0.24 * std::cos(Radians(2 * hMean)) + 0.32 * std::cos(Radians(3 * hMean + 6)) -
                     0.20 * std::cos(Radians(4 * hMean - 63));
    // Peaks at a hue of 275 degrees, so the term rT, which links chroma and hue differences,
    // matters only among strong blues.
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rC = 2 * std::sqrt(cpMean7 / (cpMean7 + std::pow(25.0, 7)));
    // The divisor is 1 at a mean lightness of 50 and about 1.75 at 0 or 100, so the same step in
    // lightness counts most among mid tones.
    const double sL = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
    const double sC = 1 + 0.045 * cpMean;
    const double sH = 1 + 0.015 * cpMean * t;
    const double rT = -std::sin(Radians(2 * dTheta)) * rC;
    const double l = dL / sL, c = dC / sC, h = dH / sH;
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

std::array<double, 3> SimulateLinear(Rgb c, Vision v) {
    const std::array<double, 3> in = {Linear(c.r), Linear(c.g), Linear(c.b)};
    if (v == Vision::Normal)
        return in;
    // Tritanopia is the fallback, so a new kind of vision would silently use its matrix unless it
    // is added here.
    const Matrix& m = v == Vision::Protanopia     ? kProtanopia
                      : v == Vision::Deuteranopia ? kDeuteranopia
                                                  : kTritanopia;
    std::array<double, 3> out{};
    for (size_t i = 0; i < 3; ++i) {
        const double s = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
        // What a display can show.
        out[i] = std::fmin(std::fmax(s, 0.0), 1.0);
    }
    return out;
}

Lab Perceived(Rgb c, Vision v) {
    return LabOfLinear(SimulateLinear(c, v));
}

// The WCAG contrast ratio with white as the lighter colour: white itself gives 1.05 / 1.05 = 1 and
// black 1.05 / 0.05 = 21.
double ContrastOnWhite(Rgb c) {
    const double y = 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
    return 1.05 / (y + 0.05);
}

std::vector<PaletteFinding> CheckPalette(const std::vector<PaletteEntry>& entries) {
    // Runs parallel to entries, so that each colour is converted once and not again for each pair.
    std::vector<std::array<Lab, kVisions.size()>> seen;
    for (const PaletteEntry& e : entries) {
        std::array<Lab, kVisions.size()> labs{};
        for (size_t v = 0; v < kVisions.size(); ++v)
            labs[v] = Perceived(e.color, kVisions[v]);
        seen.push_back(labs);
    }
    std::vector<PaletteFinding> findings;
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j) {
            // One finding covers a pair, listing each vision under which it falls short. Starting
            // j after i keeps a colour from meeting itself or a pair from appearing twice.
            PaletteFinding f;
            f.first = i;
            f.second = j;
            for (size_t v = 0; v < kVisions.size(); ++v)
                if (const double d = Ciede2000(seen[i][v], seen[j][v]); d < kMinDifference)
                    f.differences.emplace_back(kVisions[v], d);
            if (!f.differences.empty())
                findings.push_back(std::move(f));
        }
    // Contrast findings follow all the pairs and carry the same index twice, as they concern one
    // colour.
    for (size_t i = 0; i < entries.size(); ++i)
        if (const double c = ContrastOnWhite(entries[i].color); c < kMinContrast) {
            PaletteFinding f;
            f.first = f.second = i;
            f.contrast = c;
            findings.push_back(std::move(f));
        }
    return findings;
}

// The limits 3:1 and 10 are written out in these texts, so a change to kMinContrast or
// kMinDifference has to be made here too.
std::string DescribeFinding(const PaletteFinding& f, const std::vector<PaletteEntry>& entries) {
    if (f.IsContrast())
        return entries[f.first].name + ": contrast " + OneDecimal(f.contrast) +
               ":1 against white; at least 3:1 wanted";
    std::string s = entries[f.first].name + " and " + entries[f.second].name + ": ΔE2000 ";
    for (size_t i = 0; i < f.differences.size(); ++i) {
        if (i)
            s += ", ";
        s += OneDecimal(f.differences[i].second) +
             (f.differences[i].first == Vision::Normal ? " in " : " under ") +
             VisionName(f.differences[i].first);
    }
    return s + "; at least 10 wanted";
}

} // namespace pelmora::tool
