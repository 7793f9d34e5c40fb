#include "platform/PixelTarget.h"

#include "platform/GdiRaster.h"

#include <algorithm>
#include <cstdint>

namespace pelmora {

void PixelTarget::SetMapping(POINT origin, int nScale) {
    m_ptOrigin = origin;
    m_nScale = std::clamp(nScale, 1, 1024);
}

gdi::Point PixelTarget::Map(POINT p) const {
    return gdi::Point{m_ptOrigin.x + std::int64_t(m_nScale) * p.x,
                      m_ptOrigin.y + std::int64_t(m_nScale) * p.y};
}

gdi::Box PixelTarget::Map(const RECT& rc) const {
    const gdi::Point a = Map(POINT{rc.left, rc.top});
    const gdi::Point b = Map(POINT{rc.right, rc.bottom});
    return gdi::Box{a.x, a.y, b.x, b.y};
}

const gdi::Style& PixelTarget::StyleFor(const DrawState& st) {
    const DrawState& k = m_styleState;
    if (!m_bStyle || m_nStyleScale != m_nScale || st.pen.lopnStyle != k.pen.lopnStyle ||
        st.pen.lopnWidth.x != k.pen.lopnWidth.x || st.brush.lbStyle != k.brush.lbStyle ||
        st.nPolyFillMode != k.nPolyFillMode || st.nArcDirection != k.nArcDirection) {
        m_style = gdi::StyleOf(st, m_nScale);
        m_styleState = st;
        m_nStyleScale = m_nScale;
        m_bStyle = true;
    }
    return m_style;
}

const gdi::Point* PixelTarget::Mapped(const POINT* pts, int nCount) {
    m_points.resize(size_t(nCount));
    for (int i = 0; i < nCount; ++i)
        m_points[size_t(i)] = Map(pts[i]);
    return m_points.data();
}

void PixelTarget::PaintShape(const DrawState& st) {
    gdi::PaintShape(m_shape, st,
                    [this](gdi::PixelSet& pixels, COLORREF cr) { PaintRuns(pixels, cr); });
}

void PixelTarget::Line(const DrawState& st, POINT from, POINT to) {
    gdi::Line(m_shape, PaintClip(), StyleFor(st), Map(from), Map(to));
    PaintShape(st);
}

void PixelTarget::Polyline(const DrawState& st, const POINT* pts, int nCount) {
    if (!pts || nCount < 2)
        return;
    gdi::Polyline(m_shape, PaintClip(), StyleFor(st), Mapped(pts, nCount), nCount);
    PaintShape(st);
}

void PixelTarget::Rectangle(const DrawState& st, const RECT& rc) {
    gdi::Rectangle(m_shape, PaintClip(), StyleFor(st), Map(rc));
    PaintShape(st);
}

void PixelTarget::Ellipse(const DrawState& st, const RECT& rc) {
    gdi::Ellipse(m_shape, PaintClip(), StyleFor(st), Map(rc));
    PaintShape(st);
}

void PixelTarget::Polygon(const DrawState& st, const POINT* pts, int nCount) {
    if (!pts || nCount < 2)
        return;
    gdi::Polygon(m_shape, PaintClip(), StyleFor(st), Mapped(pts, nCount), nCount);
    PaintShape(st);
}

void PixelTarget::Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    gdi::Arc(m_shape, PaintClip(), StyleFor(st), Map(rc), Map(start), Map(end));
    PaintShape(st);
}

void PixelTarget::Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    gdi::Pie(m_shape, PaintClip(), StyleFor(st), Map(rc), Map(start), Map(end));
    PaintShape(st);
}

void PixelTarget::Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    gdi::Chord(m_shape, PaintClip(), StyleFor(st), Map(rc), Map(start), Map(end));
    PaintShape(st);
}

void PixelTarget::FillSolid(const RECT& rc, COLORREF cr) {
    gdi::Fill(m_set, PaintClip(), Map(rc));
    PaintRuns(m_set, cr);
}

void PixelTarget::FillRect(const RECT& rc, const LOGBRUSH& brush) {
    if (brush.lbStyle == BS_NULL)
        return;
    FillSolid(rc, brush.lbColor);
}

void PixelTarget::FrameRect(const RECT& rc, const LOGBRUSH& brush) {
    if (brush.lbStyle == BS_NULL)
        return;
    gdi::Frame(m_set, PaintClip(), Map(rc), m_nScale);
    PaintRuns(m_set, brush.lbColor);
}

} // namespace pelmora
