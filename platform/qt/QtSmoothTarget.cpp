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

QPen SmoothPen(const gdi::Pen& pen, COLORREF cr, qreal dMinWidth) {
    QPen qpen(Colour(cr));
    // Qt's pens stay below 2^15 pixels, which is wider than any picture.
    const qreal dWidth = std::max(qreal(std::min(pen.nWidth, (1 << 15) - 1)), dMinWidth);
    qpen.setWidthF(dWidth);
    qpen.setJoinStyle(Qt::RoundJoin);
    if (pen.dashes.empty()) {
        qpen.setCapStyle(Qt::RoundCap);
    } else {
        // Qt counts dash lengths in pen widths.
        QList<qreal> dashes;
        for (int n : pen.dashes)
            dashes << qreal(n) / dWidth;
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

// Whether a hatched fill's gaps get the background colour, which takes the shape as a path.
bool FillsHatchGaps(const gdi::Style& style, const DrawState& st, bool bFill) {
    return bFill && style.bFill && st.brush.lbStyle == BS_HATCHED && st.nBkMode == OPAQUE;
}

} // namespace

// Takes the painter from the host for one drawing call, and gives it back when the call is
// done unless a batch is open, whose end gives it back instead.
class QtSmoothTarget::Scope {
public:
    explicit Scope(QtSmoothTarget& target) : m_target(target) { m_target.TakePainter(); }
    ~Scope() {
        if (m_target.m_nBatch == 0)
            m_target.GivePainterBack();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    QtSmoothTarget& m_target;
};

QtSmoothTarget::QtSmoothTarget(QPainter* pPainter) : QtTargetBase(pPainter) {}

QtSmoothTarget::~QtSmoothTarget() = default;

const QPen& QtSmoothTarget::PenFor(const gdi::Pen& pen, COLORREF cr) {
    if (!m_bPen || m_nPenWidth != pen.nWidth || m_crPen != cr || m_penDashes != pen.dashes) {
        m_pen = SmoothPen(pen, cr, m_dMinPenWidth);
        m_bPen = true;
        m_nPenWidth = pen.nWidth;
        m_crPen = cr;
        m_penDashes = pen.dashes;
    }
    return m_pen;
}

const QBrush& QtSmoothTarget::BrushFor(const LOGBRUSH& brush) {
    if (!m_bBrush || m_logBrush.lbStyle != brush.lbStyle || m_logBrush.lbColor != brush.lbColor ||
        m_logBrush.lbHatch != brush.lbHatch) {
        m_brush = FillBrush(brush);
        m_bBrush = true;
        m_logBrush = brush;
    }
    return m_brush;
}

void QtSmoothTarget::FillStraight(const Surface& s, const Box& box, COLORREF cr) {
    const std::int64_t x0 = std::max<std::int64_t>(box.left + s.dx, 0);
    const std::int64_t x1 = std::min<std::int64_t>(box.right + s.dx, s.nWidth);
    const std::int64_t y0 = std::max<std::int64_t>(box.top + s.dy, 0);
    const std::int64_t y1 = std::min<std::int64_t>(box.bottom + s.dy, s.nHeight);
    if (x0 >= x1)
        return;
    // What the raster engine stores for an opaque colour in each of the image's formats.
    const std::uint32_t pixel = Colour(cr).rgba();
    for (std::int64_t y = y0; y < y1; ++y) {
        auto* pRow = reinterpret_cast<std::uint32_t*>(s.pBits + y * s.nStride);
        std::fill(pRow + x0, pRow + x1, pixel);
    }
}

const QPen& QtSmoothTarget::FlatHairlineFor(COLORREF cr) {
    if (!m_bFlatHairline || m_crFlatHairline != cr) {
        m_flatHairline = SmoothPen(gdi::Pen{}, cr, 0);
        m_flatHairline.setCapStyle(Qt::FlatCap);
        m_bFlatHairline = true;
        m_crFlatHairline = cr;
    }
    return m_flatHairline;
}

bool QtSmoothTarget::IsHairline(const gdi::Pen& pen) const {
    return pen.nWidth == 1 && pen.dashes.empty() && m_dMinPenWidth <= 1;
}

const QtTargetBase::Surface& QtSmoothTarget::StraightSurface() {
    if (m_nBatch > 0 && m_bStraight)
        return m_straight;
    m_straight = DirectSurface();
    if (m_straight.nScale != 1)
        m_straight.pBits = nullptr;
    m_bStraight = m_nBatch > 0;
    return m_straight;
}

void QtSmoothTarget::BeginBatch() {
    QtTargetBase::BeginBatch();
    if (m_nBatch++ == 0)
        m_bStraight = false;
}

void QtSmoothTarget::EndBatch() {
    if (m_nBatch > 0 && --m_nBatch == 0)
        GivePainterBack();
    QtTargetBase::EndBatch();
}

void QtSmoothTarget::Text(const DrawState& st, int x, int y, const CString& text) {
    GivePainterBack();
    QtTargetBase::Text(st, x, y, text);
}

void QtSmoothTarget::FillSolid(const RECT& rc, COLORREF cr) {
    GivePainterBack();
    QtTargetBase::FillSolid(rc, cr);
}

void QtSmoothTarget::FillRect(const RECT& rc, const LOGBRUSH& brush) {
    GivePainterBack();
    QtTargetBase::FillRect(rc, brush);
}

void QtSmoothTarget::FrameRect(const RECT& rc, const LOGBRUSH& brush) {
    GivePainterBack();
    QtTargetBase::FrameRect(rc, brush);
}

void QtSmoothTarget::FocusRect(const RECT& rc) {
    GivePainterBack();
    QtTargetBase::FocusRect(rc);
}

void QtSmoothTarget::TakePainter() {
    if (m_bTaken)
        return;
    m_host.pen = m_pPainter->pen();
    m_host.brush = m_pPainter->brush();
    m_host.bAntialiased = m_pPainter->testRenderHint(QPainter::Antialiasing);
    m_bTaken = true;
    if (!m_host.bAntialiased)
        m_pPainter->setRenderHint(QPainter::Antialiasing, true);
}

void QtSmoothTarget::GivePainterBack() {
    if (!m_bTaken)
        return;
    m_bTaken = false;
    m_pPainter->setPen(m_host.pen);
    m_pPainter->setBrush(m_host.brush);
    if (!m_host.bAntialiased)
        m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    if (m_bBackground)
        HostBackground();
    // No copy of the host's pen and brush is kept between calls.
    m_host = HostState{};
}

void QtSmoothTarget::HostBackground() {
    m_pPainter->setBackgroundMode(m_host.mode);
    m_pPainter->setBackground(m_host.background);
    m_bBackground = false;
}

void QtSmoothTarget::SetBackground(COLORREF cr) {
    if (!m_bBackground) {
        m_host.mode = m_pPainter->backgroundMode();
        m_host.background = m_pPainter->background();
    } else if (m_crBackground == cr) {
        return;
    }
    m_pPainter->setBackgroundMode(Qt::OpaqueMode);
    m_pPainter->setBackground(QBrush(Colour(cr)));
    m_bBackground = true;
    m_crBackground = cr;
}

// A dashed pen's gaps in the background colour when the background mode is opaque, else the
// host's background, and the pen of the style. Only what differs from the last call of a batch
// goes to the painter again.
void QtSmoothTarget::PreparePen(const gdi::Style& style, const DrawState& st) {
    if (style.pen && !style.pen->dashes.empty() && st.nBkMode == OPAQUE)
        SetBackground(st.crBk);
    else if (m_bBackground)
        HostBackground();
    if (style.pen)
        m_pPainter->setPen(PenFor(*style.pen, st.pen.lopnColor));
    else
        m_pPainter->setPen(m_noPen);
}

// A hatch's gaps in the background colour when the background mode is opaque, the pen, and
// the brush when the shape is filled.
void QtSmoothTarget::Prepare(const gdi::Style& style, const DrawState& st, bool bFill,
                             const QPainterPath* pPath) {
    if (pPath && FillsHatchGaps(style, st, bFill))
        m_pPainter->fillPath(*pPath, Colour(st.crBk));
    PreparePen(style, st);
    if (bFill && style.bFill)
        m_pPainter->setBrush(BrushFor(st.brush));
    else
        m_pPainter->setBrush(Qt::NoBrush);
}

void QtSmoothTarget::DrawPath(const QPainterPath& path, const gdi::Style& style,
                              const DrawState& st, bool bFill) {
    Scope scope(*this);
    Prepare(style, st, bFill, &path);
    m_pPainter->drawPath(path);
}

void QtSmoothTarget::Line(const DrawState& st, POINT from, POINT to) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Point a = Map(from), b = Map(to);
    if (!style.pen || a == b || !Fits({a.x, a.y, b.x, b.y}))
        return;
    // A hairline along a row or a column covers the whole pixels from end to end, its round
    // caps included; the painter's stroke would paint them one at a time.
    if ((a.x == b.x || a.y == b.y) && IsHairline(*style.pen)) {
        if (const Surface& s = StraightSurface(); s.pBits)
            return FillStraight(s,
                                Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                                    std::max(a.y, b.y) + 1},
                                st.pen.lopnColor);
    }
    const double o = PathOffset(style);
    // Lines are only stroked: whatever brush the painter has stays.
    Scope scope(*this);
    PreparePen(style, st);
    m_pPainter->drawLine(QLineF(At(a, o), At(b, o)));
}

void QtSmoothTarget::Polyline(const DrawState& st, const POINT* pts, int nCount) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    if (!style.pen || !Through(pts, nCount, PathOffset(style)))
        return;
    Scope scope(*this);
    PreparePen(style, st);
    m_pPainter->drawPolyline(m_points.data(), nCount);
}

void QtSmoothTarget::Rectangle(const DrawState& st, const RECT& rc) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Box box = Normalised(Map(rc));
    if (!SmoothBoxFits(box))
        return;
    const double o = PathOffset(style);
    // A dash pattern starts at the top right corner and runs counterclockwise, which only the
    // path keeps: QPainter's rectangle starts at the top left and runs the other way.
    if (FillsHatchGaps(style, st, true) || (style.pen && !style.pen->dashes.empty())) {
        QPainterPath& path = NewPath();
        path.moveTo(At(Point{box.right - 1, box.top}, o));
        path.lineTo(At(Point{box.left, box.top}, o));
        path.lineTo(At(Point{box.left, box.bottom - 1}, o));
        path.lineTo(At(Point{box.right - 1, box.bottom - 1}, o));
        path.closeSubpath();
        return DrawPath(path, style, st, true);
    }
    if (style.pen && IsHairline(*style.pen) && st.brush.lbStyle != BS_HATCHED &&
        box.right - box.left >= 3 && box.bottom - box.top >= 3) {
        if (const Surface& s = StraightSurface(); s.pBits)
            return StraightBox(style, st, box, s);
    }
    Scope scope(*this);
    Prepare(style, st, true, nullptr);
    m_pPainter->drawRect(
        QRectF(At(Point{box.left, box.top}, o), At(Point{box.right - 1, box.bottom - 1}, o)));
}

// The hairline's outline covers the box's edge pixels whole but at the corners, which the
// strokes of the two sides meeting there cover half each, over a quarter of the fill. The
// painter draws the corners alone: the corners of the fill and the sides' half-pixel ends,
// which spill onto the pixels beside the corners; the sides and the inside, whole pixels, are
// then written over them.
void QtSmoothTarget::StraightBox(const gdi::Style& style, const DrawState& st, const Box& box,
                                 const Surface& s) {
    {
        Scope scope(*this);
        // A solid pen has no gaps: the host's background, as for any other solid pen.
        if (m_bBackground)
            HostBackground();
        const double l = double(box.left) + 0.5, t = double(box.top) + 0.5;
        const double r = double(box.right) - 0.5, b = double(box.bottom) - 0.5;
        if (style.bFill) {
            m_pPainter->setPen(m_noPen);
            m_pPainter->setBrush(BrushFor(st.brush));
            const QRectF corners[] = {QRectF(l, t, 1, 1), QRectF(r - 1, t, 1, 1),
                                      QRectF(l, b - 1, 1, 1), QRectF(r - 1, b - 1, 1, 1)};
            m_pPainter->drawRects(corners, 4);
        }
        m_pPainter->setPen(FlatHairlineFor(st.pen.lopnColor));
        const QLineF ends[] = {{l, t, l + 1, t}, {l, t, l, t + 1}, {r, t, r - 1, t},
                               {r, t, r, t + 1}, {l, b, l + 1, b}, {l, b, l, b - 1},
                               {r, b, r - 1, b}, {r, b, r, b - 1}};
        m_pPainter->drawLines(ends, 8);
    }
    const COLORREF cr = st.pen.lopnColor;
    FillStraight(s, Box{box.left + 1, box.top, box.right - 1, box.top + 1}, cr);
    FillStraight(s, Box{box.left + 1, box.bottom - 1, box.right - 1, box.bottom}, cr);
    FillStraight(s, Box{box.left, box.top + 1, box.left + 1, box.bottom - 1}, cr);
    FillStraight(s, Box{box.right - 1, box.top + 1, box.right, box.bottom - 1}, cr);
    if (style.bFill)
        FillStraight(s, Box{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1},
                     st.brush.lbColor);
}

void QtSmoothTarget::Ellipse(const DrawState& st, const RECT& rc) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Box box = Normalised(Map(rc));
    if (!SmoothBoxFits(box))
        return;
    const double o = PathOffset(style);
    const QRectF rect(double(box.left) + o, double(box.top) + o, double(box.right - box.left - 1),
                      double(box.bottom - box.top - 1));
    if (FillsHatchGaps(style, st, true)) {
        QPainterPath& path = NewPath();
        path.addEllipse(rect);
        return DrawPath(path, style, st, true);
    }
    Scope scope(*this);
    Prepare(style, st, true, nullptr);
    m_pPainter->drawEllipse(rect);
}

void QtSmoothTarget::Polygon(const DrawState& st, const POINT* pts, int nCount) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    if (!Through(pts, nCount, PathOffset(style)))
        return;
    const Qt::FillRule rule = style.bWinding ? Qt::WindingFill : Qt::OddEvenFill;
    if (FillsHatchGaps(style, st, true)) {
        QPainterPath& path = NewPath(rule);
        path.moveTo(m_points[0]);
        for (int i = 1; i < nCount; ++i)
            path.lineTo(m_points[size_t(i)]);
        path.closeSubpath();
        return DrawPath(path, style, st, true);
    }
    Scope scope(*this);
    Prepare(style, st, true, nullptr);
    m_pPainter->drawPolygon(m_points.data(), nCount, rule);
}

QPainterPath& QtSmoothTarget::NewPath(Qt::FillRule rule) {
    m_path.clear();
    m_path.setFillRule(rule);
    return m_path;
}

bool QtSmoothTarget::Through(const POINT* pts, int nCount, double o) {
    if (!pts || nCount < 2)
        return false;
    m_points.resize(size_t(nCount));
    for (int i = 0; i < nCount; ++i) {
        const Point p = Map(pts[i]);
        if (!Fits({p.x, p.y}))
            return false;
        m_points[size_t(i)] = At(p, o);
    }
    return true;
}

void QtSmoothTarget::Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Box box = Normalised(Map(rc));
    const Point s = Map(start), e = Map(end);
    if (!style.pen || !SmoothBoxFits(box, {s, e}))
        return;
    QPainterPath& path = NewPath();
    AddArc(path, box, s, e, style.bClockwise, PathOffset(style), true);
    DrawPath(path, style, st, false);
}

void QtSmoothTarget::Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Box box = Normalised(Map(rc));
    const Point s = Map(start), e = Map(end);
    if (!SmoothBoxFits(box, {s, e}))
        return;
    const double o = PathOffset(style);
    // From the centre out along the start radial, round the arc and back: a pie around the
    // whole ellipse keeps its radius, as GDI draws it.
    QPainterPath& path = NewPath();
    path.moveTo(
        At(Point{box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2}, o));
    AddArc(path, box, s, e, style.bClockwise, o, false);
    path.closeSubpath();
    DrawPath(path, style, st, true);
}

void QtSmoothTarget::Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    const gdi::Style style = gdi::StyleOf(st, m_nScale);
    const Box box = Normalised(Map(rc));
    const Point s = Map(start), e = Map(end);
    if (!SmoothBoxFits(box, {s, e}))
        return;
    QPainterPath& path = NewPath();
    AddArc(path, box, s, e, style.bClockwise, PathOffset(style), true);
    path.closeSubpath();
    DrawPath(path, style, st, true);
}

} // namespace pelmora
