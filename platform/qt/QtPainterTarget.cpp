#include "platform/qt/QtPainterTarget.h"

#include "platform/Gbk.h"
#include "platform/GdiRaster.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace pelmora {
namespace {

using gdi::Box;
using gdi::Normalised;
using gdi::Point;

QColor Colour(COLORREF cr) {
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

// The pen in painter pixels; nothing for PS_NULL. Widths below 1 draw one pixel wide.
std::optional<gdi::Pen> DevicePen(const LOGPEN& lp, int nScale) {
    if (lp.lopnStyle == UINT(PS_NULL))
        return std::nullopt;
    const std::int64_t w = lp.lopnWidth.x;
    gdi::Pen pen;
    pen.nWidth = w < 1 ? 1 : int(std::min<std::int64_t>(w * nScale, std::int64_t(1) << 29));
    pen.dashes = gdi::DashPattern(int(lp.lopnStyle), int(w), nScale);
    return pen;
}

bool HasFill(const LOGBRUSH& brush) {
    return brush.lbStyle != BS_NULL;
}

// Restores the painter's state when a drawing call is done with it.
class PainterState {
public:
    explicit PainterState(QPainter* p) : m_p(p) { m_p->save(); }
    ~PainterState() { m_p->restore(); }
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter* m_p;
};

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

// The doubled direction of a point from the centre of a box, y pointing up.
struct Radial {
    std::int64_t x;
    std::int64_t y;
};

Radial RadialOf(const Box& b, Point p) {
    return Radial{2 * p.x - (b.left + b.right), -(2 * p.y - (b.top + b.bottom))};
}

bool SameRadial(Radial a, Radial b) {
    if ((a.x == 0 && a.y == 0) || (b.x == 0 && b.y == 0))
        return true;
    return a.x * b.y - a.y * b.x == 0 && a.x * b.x + a.y * b.y > 0;
}

// The parameter angle, in degrees, at which the radial meets the ellipse of the box.
double ParameterAngle(const Box& b, Radial r) {
    const double w = double(b.right - b.left), h = double(b.bottom - b.top);
    return std::atan2(double(r.y) * w, double(r.x) * h) * 180 / std::numbers::pi;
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

} // namespace

QtPainterTarget::QtPainterTarget(QPainter* pPainter)
    : m_pPainter(pPainter), m_sFamily(QString::fromUtf8("宋体")) {}

void QtPainterTarget::SetMapping(QPoint origin, int nScale) {
    m_origin = origin;
    m_nScale = std::clamp(nScale, 1, 1024);
}

void QtPainterTarget::SetFont(const QString& family, int nPixelHeight) {
    m_sFamily = family;
    m_nFontHeight = std::max(nPixelHeight, 1);
}

QFont QtPainterTarget::Font() const {
    QFont font(m_sFamily);
    font.setPixelSize(m_nFontHeight * m_nScale);
    if (!m_bSmooth)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

RECT QtPainterTarget::Clip() const {
    const QPaintDevice* pDevice = m_pPainter->device();
    if (!pDevice)
        return RECT{0, 0, 0, 0};
    QRectF rc = m_pPainter->deviceTransform().inverted().mapRect(
        QRectF(0, 0, pDevice->width(), pDevice->height()));
    if (m_pPainter->hasClipping())
        rc &= m_pPainter->clipBoundingRect();
    const QRect r = rc.toAlignedRect();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void QtPainterTarget::Paint(gdi::PixelSet& pixels, COLORREF cr) {
    const std::vector<gdi::Run>& runs = pixels.Runs();
    if (runs.empty())
        return;
    const QColor colour = Colour(cr);
    // Runs of the same extent on consecutive rows go out as one rectangle.
    struct Block {
        int x0, x1, y0, y1;
    };
    auto flush = [&](const Block& b) {
        m_pPainter->fillRect(QRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0 + 1), colour);
    };
    std::vector<Block> open, next;
    size_t i = 0;
    while (i < runs.size()) {
        const int y = runs[i].y;
        size_t j = 0;
        next.clear();
        for (; i < runs.size() && runs[i].y == y; ++i) {
            const gdi::Run& r = runs[i];
            while (j < open.size() && open[j].x0 < r.x0)
                flush(open[j++]);
            if (j < open.size() && open[j].x0 == r.x0 && open[j].x1 == r.x1 &&
                open[j].y1 == y - 1) {
                next.push_back(Block{r.x0, r.x1, open[j].y0, y});
                ++j;
            } else {
                next.push_back(Block{r.x0, r.x1, y, y});
            }
        }
        while (j < open.size())
            flush(open[j++]);
        std::swap(open, next);
    }
    for (const Block& b : open)
        flush(b);
}

// --- shapes

namespace {

Point Map(QPoint origin, int nScale, POINT p) {
    return Point{origin.x() + std::int64_t(nScale) * p.x, origin.y() + std::int64_t(nScale) * p.y};
}

Box Map(QPoint origin, int nScale, const RECT& rc) {
    const Point a = Map(origin, nScale, POINT{rc.left, rc.top});
    const Point b = Map(origin, nScale, POINT{rc.right, rc.bottom});
    return Box{a.x, a.y, b.x, b.y};
}

QPointF At(Point p, double o) {
    return QPointF(double(p.x) + o, double(p.y) + o);
}

// Strokes and fills a path with antialiasing.
void SmoothDraw(QPainter* p, const QPainterPath& path, const std::optional<gdi::Pen>& pen,
                COLORREF crPen, const LOGBRUSH* pBrush) {
    PainterState state(p);
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(pen ? SmoothPen(*pen, crPen) : QPen(Qt::NoPen));
    p->setBrush(pBrush && HasFill(*pBrush) ? QBrush(Colour(pBrush->lbColor)) : QBrush(Qt::NoBrush));
    p->drawPath(path);
}

// The arc of a normalised box from the start radial counterclockwise to the end radial.
void AddArc(QPainterPath& path, const Box& b, Point start, Point end, double o, bool bMove) {
    const QRectF rect(double(b.left) + o, double(b.top) + o, double(b.right - b.left - 1),
                      double(b.bottom - b.top - 1));
    const Radial s = RadialOf(b, start), e = RadialOf(b, end);
    const double a0 = ParameterAngle(b, s);
    double sweep = 360;
    if (!SameRadial(s, e)) {
        sweep = std::fmod(ParameterAngle(b, e) - a0 + 720, 360);
        if (sweep == 0)
            sweep = 360;
    }
    if (bMove)
        path.arcMoveTo(rect, a0);
    path.arcTo(rect, a0, sweep);
}

} // namespace

void QtPainterTarget::Line(const DrawState& st, POINT from, POINT to) {
    const std::optional<gdi::Pen> pen = DevicePen(st.pen, m_nScale);
    if (!pen)
        return;
    const Point a = Map(m_origin, m_nScale, from), b = Map(m_origin, m_nScale, to);
    if (m_bSmooth) {
        if (a == b || !Fits({a.x, a.y, b.x, b.y}))
            return;
        QPainterPath path;
        path.moveTo(At(a, PathOffset(pen)));
        path.lineTo(At(b, PathOffset(pen)));
        SmoothDraw(m_pPainter, path, pen, st.pen.lopnColor, nullptr);
        return;
    }
    PainterState state(m_pPainter);
    gdi::Shape shape = gdi::Line(Clip(), gdi::StyleOf(st, m_nScale), a, b);
    Paint(shape.outline, st.pen.lopnColor);
}

void QtPainterTarget::Rectangle(const DrawState& st, const RECT& rc) {
    const std::optional<gdi::Pen> pen = DevicePen(st.pen, m_nScale);
    const Box box = Normalised(Map(m_origin, m_nScale, rc));
    if (m_bSmooth) {
        if (!SmoothBoxFits(box))
            return;
        const double o = PathOffset(pen);
        QPainterPath path;
        path.moveTo(At(Point{box.left, box.top}, o));
        path.lineTo(At(Point{box.right - 1, box.top}, o));
        path.lineTo(At(Point{box.right - 1, box.bottom - 1}, o));
        path.lineTo(At(Point{box.left, box.bottom - 1}, o));
        path.closeSubpath();
        SmoothDraw(m_pPainter, path, pen, st.pen.lopnColor, &st.brush);
        return;
    }
    PainterState state(m_pPainter);
    gdi::Shape shape = gdi::Rectangle(Clip(), gdi::StyleOf(st, m_nScale), box);
    Paint(shape.fill, st.brush.lbColor);
    Paint(shape.outline, st.pen.lopnColor);
}

void QtPainterTarget::Ellipse(const DrawState& st, const RECT& rc) {
    const std::optional<gdi::Pen> pen = DevicePen(st.pen, m_nScale);
    const Box box = Normalised(Map(m_origin, m_nScale, rc));
    if (m_bSmooth) {
        if (!SmoothBoxFits(box))
            return;
        const double o = PathOffset(pen);
        QPainterPath path;
        path.addEllipse(QRectF(double(box.left) + o, double(box.top) + o,
                               double(box.right - box.left - 1), double(box.bottom - box.top - 1)));
        SmoothDraw(m_pPainter, path, pen, st.pen.lopnColor, &st.brush);
        return;
    }
    PainterState state(m_pPainter);
    gdi::Shape shape = gdi::Ellipse(Clip(), gdi::StyleOf(st, m_nScale), box);
    Paint(shape.fill, st.brush.lbColor);
    Paint(shape.outline, st.pen.lopnColor);
}

void QtPainterTarget::Polygon(const DrawState& st, const POINT* pts, int nCount) {
    if (!pts || nCount < 2)
        return;
    const std::optional<gdi::Pen> pen = DevicePen(st.pen, m_nScale);
    std::vector<Point> points(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        points[size_t(i)] = Map(m_origin, m_nScale, pts[i]);
    if (m_bSmooth) {
        for (const Point& p : points)
            if (!Fits({p.x, p.y}))
                return;
        const double o = PathOffset(pen);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.moveTo(At(points[0], o));
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo(At(points[i], o));
        path.closeSubpath();
        SmoothDraw(m_pPainter, path, pen, st.pen.lopnColor, &st.brush);
        return;
    }
    PainterState state(m_pPainter);
    gdi::Shape shape = gdi::Polygon(Clip(), gdi::StyleOf(st, m_nScale), points.data(), nCount);
    Paint(shape.fill, st.brush.lbColor);
    Paint(shape.outline, st.pen.lopnColor);
}

void QtPainterTarget::Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    const std::optional<gdi::Pen> pen = DevicePen(st.pen, m_nScale);
    if (!pen)
        return;
    const Box box = Normalised(Map(m_origin, m_nScale, rc));
    const Point s = Map(m_origin, m_nScale, start), e = Map(m_origin, m_nScale, end);
    if (m_bSmooth) {
        if (!SmoothBoxFits(box, {s, e}))
            return;
        QPainterPath path;
        AddArc(path, box, s, e, PathOffset(pen), true);
        SmoothDraw(m_pPainter, path, pen, st.pen.lopnColor, nullptr);
        return;
    }
    PainterState state(m_pPainter);
    gdi::Shape shape = gdi::Arc(Clip(), gdi::StyleOf(st, m_nScale), box, s, e);
    Paint(shape.outline, st.pen.lopnColor);
}

void QtPainterTarget::Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    const std::optional<gdi::Pen> pen = DevicePen(st.pen, m_nScale);
    const Box box = Normalised(Map(m_origin, m_nScale, rc));
    const Point s = Map(m_origin, m_nScale, start), e = Map(m_origin, m_nScale, end);
    if (m_bSmooth) {
        if (!SmoothBoxFits(box, {s, e}))
            return;
        const double o = PathOffset(pen);
        QPainterPath path;
        path.moveTo(At(
            Point{box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2}, o));
        AddArc(path, box, s, e, o, false);
        path.closeSubpath();
        SmoothDraw(m_pPainter, path, pen, st.pen.lopnColor, &st.brush);
        return;
    }
    PainterState state(m_pPainter);
    gdi::Shape shape = gdi::Pie(Clip(), gdi::StyleOf(st, m_nScale), box, s, e);
    Paint(shape.fill, st.brush.lbColor);
    Paint(shape.outline, st.pen.lopnColor);
}

// --- text

void QtPainterTarget::Text(const DrawState& st, int x, int y, const CString& text) {
    const Point p = Map(m_origin, m_nScale, POINT{x, y});
    constexpr std::int64_t kLimit = std::numeric_limits<int>::max() / 2;
    if (std::abs(p.x) > kLimit || std::abs(p.y) > kLimit)
        return;
    const QString s = QString::fromStdString(GbkToUtf8Lossy(text.Str()));
    const QFont font = Font();
    const QFontMetrics fm(font, m_pPainter->device());
    const int nWidth = fm.horizontalAdvance(s);
    const int nHeight = fm.ascent() + fm.descent();
    int left = int(p.x), top = int(p.y);
    switch (st.nTextAlign & TA_CENTER) {
    case TA_RIGHT:
        left -= nWidth;
        break;
    case TA_CENTER:
        left -= nWidth / 2;
        break;
    default:
        break;
    }
    switch (st.nTextAlign & TA_BASELINE) {
    case TA_BOTTOM:
        top -= nHeight;
        break;
    case TA_BASELINE:
        top -= fm.ascent();
        break;
    default:
        break;
    }
    PainterState state(m_pPainter);
    if (st.nBkMode == OPAQUE)
        m_pPainter->fillRect(QRect(left, top, nWidth, nHeight), Colour(st.crBk));
    m_pPainter->setRenderHint(QPainter::TextAntialiasing, m_bSmooth);
    m_pPainter->setFont(font);
    m_pPainter->setPen(Colour(st.crText));
    m_pPainter->drawText(QPoint(left, top + fm.ascent()), s);
}

SIZE QtPainterTarget::TextExtent(const CString& text) {
    const QString s = QString::fromStdString(GbkToUtf8Lossy(text.Str()));
    const QFont font = Font();
    const QFontMetrics fm =
        m_pPainter->device() ? QFontMetrics(font, m_pPainter->device()) : QFontMetrics(font);
    const int nWidth = fm.horizontalAdvance(s);
    const int nHeight = fm.ascent() + fm.descent();
    return SIZE{LONG((nWidth + m_nScale - 1) / m_nScale),
                LONG((nHeight + m_nScale - 1) / m_nScale)};
}

// --- fills and frames: axis-aligned, so both ways of drawing give the same pixels

void QtPainterTarget::FillSolid(const RECT& rc, COLORREF cr) {
    PainterState state(m_pPainter);
    gdi::PixelSet pixels = gdi::Fill(Clip(), Map(m_origin, m_nScale, rc));
    Paint(pixels, cr);
}

void QtPainterTarget::FillRect(const RECT& rc, const LOGBRUSH& brush) {
    if (!HasFill(brush))
        return;
    FillSolid(rc, brush.lbColor);
}

void QtPainterTarget::FrameRect(const RECT& rc, const LOGBRUSH& brush) {
    if (!HasFill(brush))
        return;
    PainterState state(m_pPainter);
    gdi::PixelSet pixels = gdi::Frame(Clip(), Map(m_origin, m_nScale, rc), m_nScale);
    Paint(pixels, brush.lbColor);
}

void QtPainterTarget::FocusRect(const RECT& rc) {
    const Box box = Map(m_origin, m_nScale, rc);
    PainterState state(m_pPainter);
    const QPaintEngine* pEngine = m_pPainter->paintEngine();
    if (pEngine && pEngine->type() == QPaintEngine::Raster) {
        // Inverting the dots makes a second call take the rectangle away again.
        m_pPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        gdi::PixelSet dots = gdi::FocusDots(Clip(), box);
        Paint(dots, 0xFFFFFF);
        return;
    }
    // A vector device cannot invert what is under it: a rectangle dotted one pixel on, one
    // off, instead.
    if (box.right <= box.left || box.bottom <= box.top)
        return;
    QPen pen(Qt::black, 1);
    pen.setDashPattern({1, 1});
    pen.setCapStyle(Qt::FlatCap);
    m_pPainter->setPen(pen);
    m_pPainter->setBrush(Qt::NoBrush);
    m_pPainter->drawRect(QRectF(double(box.left) + 0.5, double(box.top) + 0.5,
                                double(box.right - box.left - 1),
                                double(box.bottom - box.top - 1)));
}

} // namespace pelmora
