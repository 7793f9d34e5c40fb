#include "platform/qt/QtPainterTarget.h"

#include "platform/GdiRaster.h"

#include <QPainter>

#include <cstdint>
#include <vector>

namespace pelmora {

QtPainterTarget::QtPainterTarget(QPainter* pPainter) : QtTargetBase(pPainter), m_smooth(pPainter) {}

QtPainterTarget::~QtPainterTarget() = default;

void QtPainterTarget::SetMapping(QPoint origin, int nScale) {
    QtTargetBase::SetMapping(origin, nScale);
    m_smooth.SetMapping(origin, nScale);
}

void QtPainterTarget::SetFont(const QString& family, int nPixelHeight) {
    QtTargetBase::SetFont(family, nPixelHeight);
    m_smooth.SetFont(family, nPixelHeight);
}

const gdi::Point* QtPainterTarget::Mapped(const POINT* pts, int nCount) {
    m_points.resize(size_t(nCount));
    for (int i = 0; i < nCount; ++i)
        m_points[size_t(i)] = Map(pts[i]);
    return m_points.data();
}

// Painting runs changes nothing in the painter's state, so there is none to restore.
void QtPainterTarget::Paint(gdi::Shape& shape, const DrawState& st) {
    const Surface surface = DirectSurface();
    gdi::PaintShape(shape, st, [this, &surface](gdi::PixelSet& pixels, COLORREF cr) {
        Paint(pixels, cr, surface);
    });
}

void QtPainterTarget::Line(const DrawState& st, POINT from, POINT to) {
    if (m_bSmooth)
        return m_smooth.Line(st, from, to);
    gdi::Shape shape = gdi::Line(Clip(), gdi::StyleOf(st, m_nScale), Map(from), Map(to));
    Paint(shape, st);
}

void QtPainterTarget::Polyline(const DrawState& st, const POINT* pts, int nCount) {
    if (m_bSmooth)
        return m_smooth.Polyline(st, pts, nCount);
    if (!pts || nCount < 2)
        return;
    gdi::Shape shape =
        gdi::Polyline(Clip(), gdi::StyleOf(st, m_nScale), Mapped(pts, nCount), nCount);
    Paint(shape, st);
}

void QtPainterTarget::Rectangle(const DrawState& st, const RECT& rc) {
    if (m_bSmooth)
        return m_smooth.Rectangle(st, rc);
    gdi::Shape shape = gdi::Rectangle(Clip(), gdi::StyleOf(st, m_nScale), Map(rc));
    Paint(shape, st);
}

void QtPainterTarget::Ellipse(const DrawState& st, const RECT& rc) {
    if (m_bSmooth)
        return m_smooth.Ellipse(st, rc);
    gdi::Shape shape = gdi::Ellipse(Clip(), gdi::StyleOf(st, m_nScale), Map(rc));
    Paint(shape, st);
}

void QtPainterTarget::Polygon(const DrawState& st, const POINT* pts, int nCount) {
    if (m_bSmooth)
        return m_smooth.Polygon(st, pts, nCount);
    if (!pts || nCount < 2)
        return;
    gdi::Shape shape =
        gdi::Polygon(Clip(), gdi::StyleOf(st, m_nScale), Mapped(pts, nCount), nCount);
    Paint(shape, st);
}

void QtPainterTarget::Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    if (m_bSmooth)
        return m_smooth.Arc(st, rc, start, end);
    gdi::Shape shape = gdi::Arc(Clip(), gdi::StyleOf(st, m_nScale), Map(rc), Map(start), Map(end));
    Paint(shape, st);
}

void QtPainterTarget::Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    if (m_bSmooth)
        return m_smooth.Pie(st, rc, start, end);
    gdi::Shape shape = gdi::Pie(Clip(), gdi::StyleOf(st, m_nScale), Map(rc), Map(start), Map(end));
    Paint(shape, st);
}

void QtPainterTarget::Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    if (m_bSmooth)
        return m_smooth.Chord(st, rc, start, end);
    gdi::Shape shape =
        gdi::Chord(Clip(), gdi::StyleOf(st, m_nScale), Map(rc), Map(start), Map(end));
    Paint(shape, st);
}

} // namespace pelmora
