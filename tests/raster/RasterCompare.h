// Pixel-for-pixel comparison of two pictures, with a readable account of where they differ.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

namespace pelmora::test {

struct Picture {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<COLORREF> pixels;
};

struct Agreement {
    long nSame = 0;     // pixels equal in both
    long nInkSame = 0;  // pixels inked (not white) in both, with the same colour
    long nInkUnion = 0; // pixels inked in either
    double Ink() const { return nInkUnion ? double(nInkSame) / double(nInkUnion) : 1.0; }
};

// Both pictures must have the same size.
Agreement Compare(const Picture& ours, const Picture& gdi);

// The differing pixels as text: '.' white in both, '#' the same ink in both, 'o' inked by us
// only, 'g' by GDI only, 'x' inked by both in other colours.
std::string DifferenceArt(const Picture& ours, const Picture& gdi);

// Fails the test unless the pictures are equal; then writes ours as raster-out/NAME.png in the
// working directory and shows the difference. With PELMORA_RASTER_REPORT set to a file, appends
// "NAME same total inksame inkunion" to it, for the agreement table.
void ExpectSamePicture(const std::string& name, const Picture& ours, const Picture& gdi);

} // namespace pelmora::test
