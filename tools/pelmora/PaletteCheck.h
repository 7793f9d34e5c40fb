// The colour science of pelmora colors --check: whether the colours of a voltage table stay
// apart for everyone who reads the picture, colour-blind readers included, and stand out on
// white paper.
//
// Colours are compared in CIELAB (D65, sRGB primaries) with the CIEDE2000 difference, in
// normal vision and under the simulations of protanopia, deuteranopia and tritanopia of
// Machado, Oliveira and Fernandes (2009) at severity 1, applied in linear light. Contrast is
// the WCAG ratio of relative luminances.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pelmora::tool {

struct Lab {
    double L, a, b;
};

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
constexpr std::array<Vision, 4> kVisions = {Vision::Normal, Vision::Protanopia,
                                            Vision::Deuteranopia, Vision::Tritanopia};
// "normal vision", "protanopia", ...
const char* VisionName(Vision v);

// A colour as 8-bit sRGB channels.
struct Rgb {
    std::uint8_t r, g, b;
};

// CIEDE2000 colour difference (kL = kC = kH = 1).
double Ciede2000(const Lab& x, const Lab& y);
// The colour as a reader with the vision sees it, in CIELAB.
Lab Perceived(Rgb c, Vision v);
// The colour as the simulation shows it, in linear RGB from 0 to 1.
std::array<double, 3> SimulateLinear(Rgb c, Vision v);
// The contrast ratio of the colour against white, from 1 to 21.
double ContrastOnWhite(Rgb c);

// The thresholds below which a finding is made.
constexpr double kMinDifference = 10.0; // CIEDE2000
constexpr double kMinContrast = 3.0;    // against white

// One colour of the table: a range, or the DC or default colour, with the name a finding
// gives it.
struct PaletteEntry {
    std::string name;
    Rgb color;
};

// A pair of colours too close in some visions, or one colour too faint on white.
struct PaletteFinding {
    size_t first = 0;  // index of the entry
    size_t second = 0; // the other entry of a pair; equal to first for a contrast finding
    // For a pair, every vision in which the difference is below kMinDifference, with it.
    std::vector<std::pair<Vision, double>> differences;
    double contrast = 0; // for a contrast finding
    bool IsContrast() const { return first == second; }
};

// Every pair of entries closer than kMinDifference in any vision, in the order of the pairs,
// then every entry with less than kMinContrast against white.
std::vector<PaletteFinding> CheckPalette(const std::vector<PaletteEntry>& entries);

// "ranges A and B: ΔE2000 4.6 under deuteranopia; at least 10" and the like, UTF-8.
std::string DescribeFinding(const PaletteFinding& f, const std::vector<PaletteEntry>& entries);

} // namespace pelmora::tool
