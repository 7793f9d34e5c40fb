// A device target that draws into a plain pixel buffer with GDI's exact geometry (see
// GdiRaster.h), without Qt: the picture that a raster device shows, for tests and tools.
#pragma once

#include "platform/Gdi.h"
#include "platform/GdiRaster.h"

#include <vector>

namespace pelmora {

class RasterTarget : public DeviceTarget {
public:
    // A picture of nWidth by nHeight pixels (at least 0), all of the background colour.
    RasterTarget(int nWidth, int nHeight, COLORREF crBackground = 0xFFFFFF);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // The pixels, row by row from the top, as COLORREFs.
    const std::vector<COLORREF>& Pixels() const { return m_pixels; }
    COLORREF Pixel(int x, int y) const;
    void Clear(COLORREF cr);

    void Line(const DrawState& st, POINT from, POINT to) override;
    void Rectangle(const DrawState& st, const RECT& rc) override;
    void Ellipse(const DrawState& st, const RECT& rc) override;
    void Polygon(const DrawState& st, const POINT* pts, int nCount) override;
    void Polyline(const DrawState& st, const POINT* pts, int nCount) override;
    void Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    // Text needs a font, which this target does not have: it draws nothing.
    void Text(const DrawState& st, int x, int y, const CString& text) override;
    void FillSolid(const RECT& rc, COLORREF cr) override;
    void FillRect(const RECT& rc, const LOGBRUSH& brush) override;
    void FrameRect(const RECT& rc, const LOGBRUSH& brush) override;
    // Inverts the dots, so that a second call takes the rectangle away again.
    void FocusRect(const RECT& rc) override;

private:
    void Paint(gdi::PixelSet& pixels, COLORREF cr);
    // The fill in the brush (and a hatch's gaps in the background colour), then the outline,
    // of m_shape.
    void PaintShape(const DrawState& st);
    const gdi::Point* Points(const POINT* pts, int nCount);
    RECT Clip() const { return RECT{0, 0, m_nWidth, m_nHeight}; }

    int m_nWidth;
    int m_nHeight;
    std::vector<COLORREF> m_pixels;
    // The current call's shape, points and pixels, kept for their buffers.
    gdi::Shape m_shape;
    std::vector<gdi::Point> m_points;
    gdi::PixelSet m_set{RECT{0, 0, 0, 0}};
};

} // namespace pelmora
