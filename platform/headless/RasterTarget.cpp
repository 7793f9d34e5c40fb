/*
 * Draws device calls into a buffer of COLORREFs. A shape call has its geometry worked out by gdi
 * into m_shape and then coloured by PaintShape, while fills, frames and focus dots use m_set. Both
 * are scratch members kept from call to call, so a shape has to be painted before the next one is
 * computed. Paint and FocusRect index the buffer without bounds checks and rely on the Clip
 * rectangle given to the geometry to keep the runs inside the picture.
 */
#include "platform/headless/RasterTarget.h"

#include "platform/GdiRaster.h"

#include <algorithm>
#include <optional>

namespace pelmora {
namespace {

using gdi::Box;
using gdi::Point;

Point At(POINT p) {
    return Point{p.x, p.y};
}

Box BoxOf(const RECT& rc) {
    return Box{rc.left, rc.top, rc.right, rc.bottom};
}

} // namespace

// A negative size counts as 0. The buffer is sized from the clamped members, which needs them
// declared before m_pixels in the class.
RasterTarget::RasterTarget(int nWidth, int nHeight, COLORREF crBackground)
    : m_nWidth(std::max(nWidth, 0)), m_nHeight(std::max(nHeight, 0)),
      m_pixels(size_t(m_nWidth) * size_t(m_nHeight), crBackground) {}

COLORREF RasterTarget::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return CLR_INVALID;
    // In a picture 10 pixels wide, (3, 2) is element 2 * 10 + 3 = 23.
    return m_pixels[size_t(y) * size_t(m_nWidth) + size_t(x)];
}

void RasterTarget::Clear(COLORREF cr) {
    std::fill(m_pixels.begin(), m_pixels.end(), cr);
}

void RasterTarget::Paint(gdi::PixelSet& pixels, COLORREF cr) {
    // x1 is one past the last pixel: a run with y 2, x0 3 and x1 6 in a picture 10 wide fills
    // elements 23 to 25.
    for (const gdi::Run& r : pixels.Runs())
        std::fill_n(m_pixels.begin() + std::ptrdiff_t(r.y) * m_nWidth + r.x0, r.x1 - r.x0, cr);
}

void RasterTarget::PaintShape(const DrawState& st) {
    gdi::PaintShape(m_shape, st, [this](gdi::PixelSet& pixels, COLORREF cr) { Paint(pixels, cr); });
}

const Point* RasterTarget::Points(const POINT* pts, int nCount) {
    if (!pts)
        return nullptr;
    // The result points into m_points, so it holds only until the next call of this method.
    m_points.clear();
    for (int i = 0; i < nCount; ++i)
        m_points.push_back(At(pts[i]));
    return m_points.data();
}

void RasterTarget::Line(const DrawState& st, POINT from, POINT to) {
    gdi::Line(m_shape, Clip(), gdi::StyleOf(st), At(from), At(to));
    PaintShape(st);
}

void RasterTarget::Rectangle(const DrawState& st, const RECT& rc) {
    gdi::Rectangle(m_shape, Clip(), gdi::StyleOf(st), BoxOf(rc));
    PaintShape(st);
}

void RasterTarget::Ellipse(const DrawState& st, const RECT& rc) {
    gdi::Ellipse(m_shape, Clip(), gdi::StyleOf(st), BoxOf(rc));
    PaintShape(st);
}

void RasterTarget::Polygon(const DrawState& st, const POINT* pts, int nCount) {
    gdi::Polygon(m_shape, Clip(), gdi::StyleOf(st), Points(pts, nCount), nCount);
    PaintShape(st);
}

void RasterTarget::Polyline(const DrawState& st, const POINT* pts, int nCount) {
    gdi::Polyline(m_shape, Clip(), gdi::StyleOf(st), Points(pts, nCount), nCount);
    PaintShape(st);
}

void RasterTarget::Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    gdi::Arc(m_shape, Clip(), gdi::StyleOf(st), BoxOf(rc), At(start), At(end));
    PaintShape(st);
}

void RasterTarget::Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    gdi::Pie(m_shape, Clip(), gdi::StyleOf(st), BoxOf(rc), At(start), At(end));
    PaintShape(st);
}

void RasterTarget::Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    gdi::Chord(m_shape, Clip(), gdi::StyleOf(st), BoxOf(rc), At(start), At(end));
    PaintShape(st);
}

void RasterTarget::Text(const DrawState&, int, int, const CString&) {}

void RasterTarget::FillSolid(const RECT& rc, COLORREF cr) {
    gdi::Fill(m_set, Clip(), BoxOf(rc));
    Paint(m_set, cr);
}

void RasterTarget::FillRect(const RECT& rc, const LOGBRUSH& brush) {
    if (brush.lbStyle == BS_NULL)
        return;
    FillSolid(rc, brush.lbColor);
}

void RasterTarget::FrameRect(const RECT& rc, const LOGBRUSH& brush) {
    if (brush.lbStyle == BS_NULL)
        return;
    gdi::Frame(m_set, Clip(), BoxOf(rc), 1);
    Paint(m_set, brush.lbColor);
}

void RasterTarget::FocusRect(const RECT& rc) {
    gdi::FocusDots(m_set, Clip(), BoxOf(rc));
    for (const gdi::Run& r : m_set.Runs())
        for (int x = r.x0; x < r.x1; ++x) {
            COLORREF& px = m_pixels[size_t(r.y) * size_t(m_nWidth) + size_t(x)];
            // Flips all three colour bytes: 0x0000FF becomes 0xFFFF00, and a second pass gives
            // 0x0000FF back.
            px ^= 0xFFFFFF;
        }
}

} // namespace pelmora
