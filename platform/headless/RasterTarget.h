// A device target that draws into a plain pixel buffer with GDI's exact geometry (see
// GdiRaster.h), without Qt: the picture that a raster device shows, for tests and tools.
#pragma once

#include "platform/PixelTarget.h"

#include <vector>

namespace pelmora {

class RasterTarget : public PixelTarget {
public:
    // A picture of nWidth by nHeight pixels (at least 0), all of the background colour.
    RasterTarget(int nWidth, int nHeight, COLORREF crBackground = 0xFFFFFF);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // The pixels, row by row from the top, as COLORREFs.
    const std::vector<COLORREF>& Pixels() const { return m_pixels; }
    COLORREF Pixel(int x, int y) const;
    void Clear(COLORREF cr);

    // Text needs a font, which this target does not have: it draws nothing.
    void Text(const DrawState& st, int x, int y, const CString& text) override;
    // Inverts the dots, so that a second call takes the rectangle away again.
    void FocusRect(const RECT& rc) override;

protected:
    // The whole picture, one pixel a logical unit.
    RECT PaintClip() override { return RECT{0, 0, m_nWidth, m_nHeight}; }
    void PaintRuns(gdi::PixelSet& pixels, COLORREF cr) override;

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<COLORREF> m_pixels;
};

} // namespace pelmora
