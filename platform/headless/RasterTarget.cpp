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

std::vector<Point> Points(const POINT* pts, int nCount) {
    std::vector<Point> points;
    for (int i = 0; i < nCount; ++i)
        points.push_back(At(pts[i]));
    return points;
}

} // namespace

RasterTarget::RasterTarget(int nWidth, int nHeight, COLORREF crBackground)
    : m_nWidth(std::max(nWidth, 0)), m_nHeight(std::max(nHeight, 0)),
      m_pixels(size_t(m_nWidth) * size_t(m_nHeight), crBackground) {}

COLORREF RasterTarget::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return CLR_INVALID;
    return m_pixels[size_t(y) * size_t(m_nWidth) + size_t(x)];
}

void RasterTarget::Clear(COLORREF cr) {
    std::fill(m_pixels.begin(), m_pixels.end(), cr);
}

void RasterTarget::Paint(gdi::PixelSet& pixels, COLORREF cr) {
    for (const gdi::Run& r : pixels.Runs())
        std::fill_n(m_pixels.begin() + std::ptrdiff_t(r.y) * m_nWidth + r.x0, r.x1 - r.x0, cr);
}

void RasterTarget::Paint(gdi::Shape& shape, const DrawState& st) {
    gdi::PaintShape(shape, st, [this](gdi::PixelSet& pixels, COLORREF cr) { Paint(pixels, cr); });
}

void RasterTarget::Line(const DrawState& st, POINT from, POINT to) {
    gdi::Shape shape = gdi::Line(Clip(), gdi::StyleOf(st), At(from), At(to));
    Paint(shape, st);
}

void RasterTarget::Rectangle(const DrawState& st, const RECT& rc) {
    gdi::Shape shape = gdi::Rectangle(Clip(), gdi::StyleOf(st), BoxOf(rc));
    Paint(shape, st);
}

void RasterTarget::Ellipse(const DrawState& st, const RECT& rc) {
    gdi::Shape shape = gdi::Ellipse(Clip(), gdi::StyleOf(st), BoxOf(rc));
    Paint(shape, st);
}

void RasterTarget::Polygon(const DrawState& st, const POINT* pts, int nCount) {
    const std::vector<Point> points = Points(pts, nCount);
    gdi::Shape shape = gdi::Polygon(Clip(), gdi::StyleOf(st), points.data(), nCount);
    Paint(shape, st);
}

void RasterTarget::Polyline(const DrawState& st, const POINT* pts, int nCount) {
    const std::vector<Point> points = Points(pts, nCount);
    gdi::Shape shape = gdi::Polyline(Clip(), gdi::StyleOf(st), points.data(), nCount);
    Paint(shape, st);
}

void RasterTarget::Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    gdi::Shape shape = gdi::Arc(Clip(), gdi::StyleOf(st), BoxOf(rc), At(start), At(end));
    Paint(shape, st);
}

void RasterTarget::Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    gdi::Shape shape = gdi::Pie(Clip(), gdi::StyleOf(st), BoxOf(rc), At(start), At(end));
    Paint(shape, st);
}

void RasterTarget::Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    gdi::Shape shape = gdi::Chord(Clip(), gdi::StyleOf(st), BoxOf(rc), At(start), At(end));
    Paint(shape, st);
}

void RasterTarget::Text(const DrawState&, int, int, const CString&) {}

void RasterTarget::FillSolid(const RECT& rc, COLORREF cr) {
    gdi::PixelSet pixels = gdi::Fill(Clip(), BoxOf(rc));
    Paint(pixels, cr);
}

void RasterTarget::FillRect(const RECT& rc, const LOGBRUSH& brush) {
    if (brush.lbStyle == BS_NULL)
        return;
    FillSolid(rc, brush.lbColor);
}

void RasterTarget::FrameRect(const RECT& rc, const LOGBRUSH& brush) {
    if (brush.lbStyle == BS_NULL)
        return;
    gdi::PixelSet pixels = gdi::Frame(Clip(), BoxOf(rc), 1);
    Paint(pixels, brush.lbColor);
}

void RasterTarget::FocusRect(const RECT& rc) {
    gdi::PixelSet dots = gdi::FocusDots(Clip(), BoxOf(rc));
    for (const gdi::Run& r : dots.Runs())
        for (int x = r.x0; x < r.x1; ++x) {
            COLORREF& px = m_pixels[size_t(r.y) * size_t(m_nWidth) + size_t(x)];
            px ^= 0xFFFFFF;
        }
}

} // namespace pelmora
