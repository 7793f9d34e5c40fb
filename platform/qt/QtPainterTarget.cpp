#include "platform/qt/QtPainterTarget.h"

#include "platform/GdiRaster.h"

#include <QPainter>

#include <cstdint>
#include <vector>

namespace pelmora {
namespace {

using gdi::Box;
using gdi::Point;

template <class M> std::vector<Point> Points(const M& map, const POINT* pts, int nCount) {
    std::vector<Point> points;
    for (int i = 0; i < nCount; ++i)
        points.push_back(map(pts[i]));
    return points;
}

} // namespace

QtPainterTarget::QtPainterTarget(QPainter* pPainter) : QtTargetBase(pPainter), m_smooth(pPainter) {}

void QtPainterTarget::SetMapping(QPoint origin, int nScale) {
    QtTargetBase::SetMapping(origin, nScale);
    m_smooth.SetMapping(origin, nScale);
}

void QtPainterTarget::SetFont(const QString& family, int nPixelHeight) {
    QtTargetBase::SetFont(family, nPixelHeight);
    m_smooth.SetFont(family, nPixelHeight);
}

void QtPainterTarget::Paint(gdi::Shape& shape, const DrawState& st) {
    PainterState state(m_pPainter);
    gdi::PaintShape(shape, st, [this](gdi::PixelSet& pixels, COLORREF cr) { Paint(pixels, cr); });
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
    const std::vector<Point> points = Points([this](POINT p) { return Map(p); }, pts, nCount);
    gdi::Shape shape = gdi::Polyline(Clip(), gdi::StyleOf(st, m_nScale), points.data(), nCount);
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
    const std::vector<Point> points = Points([this](POINT p) { return Map(p); }, pts, nCount);
    gdi::Shape shape = gdi::Polygon(Clip(), gdi::StyleOf(st, m_nScale), points.data(), nCount);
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
