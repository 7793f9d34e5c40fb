#include "platform/qt/QtSmoothTarget.h"

#include "platform/GdiRaster.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace pelmora {
namespace {

using gdi::Box;
using gdi::Normalised;
using gdi::Point;

QPen SmoothPen(const gdi::Pen& pen, COLORREF cr) {
    QPen qpen(Colour(cr));
    // Qt's pens stay below 2^15 pixels, which is wider than any picture.
    const int nWidth = std::min(pen.nWidth, (1 << 15) - 1);
    qpen.setWidth(nWidth);
    qpen.setJoinStyle(Qt::RoundJoin);
    if (pen.dashes.empty()) {
        qpen.setCapStyle(Qt::RoundCap);
    } else {
        // Qt counts dash lengths in pen widths.
        QList<qreal> dashes;
        for (int n : pen.dashes)
            dashes << qreal(n) / nWidth;
        qpen.setDashPattern(dashes);
        qpen.setCapStyle(Qt::FlatCap);
    }
    return qpen;
}

// Where the 1-pixel path lies inside its pixels: at their centres, or at their top-left
// corners for even pen widths.
double PathOffset(const std::optional<gdi::Pen>& pen) {
    return pen && pen->nWidth % 2 == 0 ? 0.0 : 0.5;
}

// The coordinate range of the exact drawing, which the smooth drawing keeps too.
bool Fits(std::initializer_list<std::int64_t> values) {
    for (std::int64_t v : values)
        if (v < -gdi::kMaxCoordinate || v > gdi::kMaxCoordinate)
            return false;
    return true;
}

// A box that smooth drawing can draw: not empty on either axis, its corners (and the given
// radial points) within the coordinate range.
bool SmoothBoxFits(const Box& box, std::initializer_list<Point> points = {}) {
    if (box.right == box.left || box.bottom == box.top ||
        !Fits({box.left, box.top, box.right, box.bottom}))
        return false;
    for (const Point& p : points)
        if (!Fits({p.x, p.y}))
            return false;
    return true;
}

QPointF At(Point p, double o) {
    return QPointF(double(p.x) + o, double(p.y) + o);
}

// The brush of a fill: solid, or one of Qt's 8 by 8 hatch patterns.
QBrush FillBrush(const LOGBRUSH& brush) {
    if (brush.lbStyle == BS_NULL)
        return QBrush(Qt::NoBrush);
    if (brush.lbStyle != BS_HATCHED)
        return QBrush(Colour(brush.lbColor));
    static const Qt::BrushStyle kPatterns[] = {Qt::HorPattern,   Qt::VerPattern,
                                               Qt::BDiagPattern, Qt::FDiagPattern,
                                               Qt::CrossPattern, Qt::DiagCrossPattern};
    const LONG n = brush.lbHatch;
    return QBrush(Colour(brush.lbColor), n >= 0 && n < 6 ? kPatterns[n] : Qt::SolidPattern);
}

// Strokes and fills a path with antialiasing; a hatch's gaps and a dashed pen's get the
// background colour when the background mode is opaque.
void SmoothDraw(QPainter* p, const QPainterPath& path, const gdi::Style& style, const DrawState& st,
                bool bFill) {
    PainterState state(p);
    p->setRenderHint(QPainter::Antialiasing, true);
    if (bFill && style.bFill && st.brush.lbStyle == BS_HATCHED && st.nBkMode == OPAQUE)
        p->fillPath(path, Colour(st.crBk));
    if (style.pen && !style.pen->dashes.empty() && st.nBkMode == OPAQUE) {
        // A dashed pen's gaps in the background colour.
        p->setBackgroundMode(Qt::OpaqueMode);
        p->setBackground(QBrush(Colour(st.crBk)));
    }
    p->setPen(style.pen ? SmoothPen(*style.pen, st.pen.lopnColor) : QPen(Qt::NoPen));
    p->setBrush(bFill && style.bFill ? FillBrush(st.brush) : QBrush(Qt::NoBrush));
    p->drawPath(path);
}

// The arc of a normalised box between the radials, as the exact drawing takes them.
void AddArc(QPainterPath& path, const Box& b, Point start, Point end, bool bClockwise, double o,
            bool bMove) {
    const QRectF rect(double(b.left) + o, double(b.top) + o, double(b.right - b.left - 1),
                      double(b.bottom - b.top - 1));
    const gdi::ArcSweep sweep = gdi::SweepOf(b, start, end, bClockwise);
    if (bMove)
        path.arcMoveTo(rect, sweep.startDegrees);
    path.arcTo(rect, sweep.startDegrees, sweep.sweepDegrees);
}

double PathOffset(const gdi::Style& style) {
    return PathOffset(style.pen);
}

} // namespace

void QtSmoothTarget::Line(const DrawState& st, POINT from, POINT to) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Point a = Map(from), b = Map(to);
    if (!style.pen || a == b || !Fits({a.x, a.y, b.x, b.y}))
        return;
    QPainterPath path;
    path.moveTo(At(a, PathOffset(style)));
    path.lineTo(At(b, PathOffset(style)));
    SmoothDraw(m_pPainter, path, style, st, false);
}

void QtSmoothTarget::Polyline(const DrawState& st, const POINT* pts, int nCount) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    QPainterPath path;
    if (style.pen && Through(path, pts, nCount, PathOffset(style)))
        SmoothDraw(m_pPainter, path, style, st, false);
}

void QtSmoothTarget::Rectangle(const DrawState& st, const RECT& rc) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Box box = Normalised(Map(rc));
    if (!SmoothBoxFits(box))
        return;
    const double o = PathOffset(style);
    QPainterPath path;
    path.moveTo(At(Point{box.right - 1, box.top}, o));
    path.lineTo(At(Point{box.left, box.top}, o));
    path.lineTo(At(Point{box.left, box.bottom - 1}, o));
    path.lineTo(At(Point{box.right - 1, box.bottom - 1}, o));
    path.closeSubpath();
    SmoothDraw(m_pPainter, path, style, st, true);
}

void QtSmoothTarget::Ellipse(const DrawState& st, const RECT& rc) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Box box = Normalised(Map(rc));
    if (!SmoothBoxFits(box))
        return;
    const double o = PathOffset(style);
    QPainterPath path;
    path.addEllipse(QRectF(double(box.left) + o, double(box.top) + o,
                           double(box.right - box.left - 1), double(box.bottom - box.top - 1)));
    SmoothDraw(m_pPainter, path, style, st, true);
}

void QtSmoothTarget::Polygon(const DrawState& st, const POINT* pts, int nCount) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    QPainterPath path;
    path.setFillRule(style.bWinding ? Qt::WindingFill : Qt::OddEvenFill);
    if (!Through(path, pts, nCount, PathOffset(style)))
        return;
    path.closeSubpath();
    SmoothDraw(m_pPainter, path, style, st, true);
}

bool QtSmoothTarget::Through(QPainterPath& path, const POINT* pts, int nCount, double o) const {
    if (!pts || nCount < 2)
        return false;
    for (int i = 0; i < nCount; ++i) {
        const Point p = Map(pts[i]);
        if (!Fits({p.x, p.y}))
            return false;
        if (i == 0)
            path.moveTo(At(p, o));
        else
            path.lineTo(At(p, o));
    }
    return true;
}

void QtSmoothTarget::Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Box box = Normalised(Map(rc));
    const Point s = Map(start), e = Map(end);
    if (!style.pen || !SmoothBoxFits(box, {s, e}))
        return;
    QPainterPath path;
    AddArc(path, box, s, e, style.bClockwise, PathOffset(style), true);
    SmoothDraw(m_pPainter, path, style, st, false);
}

void QtSmoothTarget::Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Box box = Normalised(Map(rc));
    const Point s = Map(start), e = Map(end);
    if (!SmoothBoxFits(box, {s, e}))
        return;
    const double o = PathOffset(style);
    QPainterPath path;
    if (gdi::SweepOf(box, s, e, style.bClockwise).bFull) {
        AddArc(path, box, s, e, style.bClockwise, o, true);
    } else {
        path.moveTo(At(
            Point{box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2}, o));
        AddArc(path, box, s, e, style.bClockwise, o, false);
    }
    path.closeSubpath();
    SmoothDraw(m_pPainter, path, style, st, true);
}

void QtSmoothTarget::Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Box box = Normalised(Map(rc));
    const Point s = Map(start), e = Map(end);
    if (!SmoothBoxFits(box, {s, e}))
        return;
    QPainterPath path;
    AddArc(path, box, s, e, style.bClockwise, PathOffset(style), true);
    path.closeSubpath();
    SmoothDraw(m_pPainter, path, style, st, true);
}

} // namespace pelmora
