/*
 * Each drawing call takes one of two routes, chosen by the smooth flag at that moment. Smooth
 * calls go unchanged to a second target on the same painter. Otherwise a shape call maps its
 * coordinates, has the gdi functions build the pixels into a shared shape within the clip, and
 * then paints that shape, while text and plain fills go to the base class. The shape, the point
 * buffer and the cached style are reused by each call, so a shape has to be painted before the
 * next one is built.
 */
#include "platform/qt/QtPainterTarget.h"

#include "platform/GdiRaster.h"

#include <QPainter>

#include <cstdint>
#include <vector>

namespace pelmora {

QtPainterTarget::QtPainterTarget(QPainter* pPainter) : QtTargetBase(pPainter), m_smooth(pPainter) {}

QtPainterTarget::~QtPainterTarget() = default;

// Both targets are kept in step whichever is drawing, so SetSmooth can be switched between two
// calls without setting the mapping or the font again.
void QtPainterTarget::SetMapping(QPoint origin, int nScale) {
    QtTargetBase::SetMapping(origin, nScale);
    m_smooth.SetMapping(origin, nScale);
}

void QtPainterTarget::SetFont(const QString& family, int nPixelHeight) {
    QtTargetBase::SetFont(family, nPixelHeight);
    m_smooth.SetFont(family, nPixelHeight);
}

// The cache key is five fields of the state plus the scale. Colours are not in it: a new pen
// colour alone reuses the style, and PaintShape takes the colours from st itself. If gdi::StyleOf
// comes to depend on another field, that field must be compared here too, or shapes are drawn with
// a stale style. The returned reference is to a member that a later call may overwrite.
const gdi::Style& QtPainterTarget::StyleFor(const DrawState& st) {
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

// The result is valid until the next call, which refills the same buffer. nCount must not be
// negative, as the cast would turn it into a huge size; the callers return early below two points.
const gdi::Point* QtPainterTarget::Mapped(const POINT* pts, int nCount) {
    m_points.resize(size_t(nCount));
    for (int i = 0; i < nCount; ++i)
        m_points[size_t(i)] = Map(pts[i]);
    return m_points.data();
}

// The smooth target gets the batches that start while drawing smooth and those inside them, so
// that its pairs match whenever SetSmooth comes.
void QtPainterTarget::BeginBatch() {
    QtTargetBase::BeginBatch();
    // For example, a batch begins in pixel mode and is not counted. After SetSmooth(true) a second
    // one makes the count 1, and after SetSmooth(false) a third, nested in it, makes it 2. The
    // first two EndBatch calls then bring it back to 0, and the last one reaches only the base
    // class.
    if (m_bSmooth || m_nSmoothBatch > 0) {
        ++m_nSmoothBatch;
        m_smooth.BeginBatch();
    }
}

void QtPainterTarget::EndBatch() {
    // Tests the count and not m_bSmooth, which may have changed since the batch began. The smooth
    // target began last, so it ends first.
    if (m_nSmoothBatch > 0) {
        --m_nSmoothBatch;
        m_smooth.EndBatch();
    }
    QtTargetBase::EndBatch();
}

// Painting runs changes nothing in the painter's state, so there is none to restore.
void QtPainterTarget::PaintShape(const DrawState& st) {
    // Fetched once and used for each set of pixels the shape is painted in. The lambda holds it by
    // reference, so it must not be kept beyond this call.
    const Surface surface = DrawSurface();
    gdi::PaintShape(m_shape, st, [this, &surface](gdi::PixelSet& pixels, COLORREF cr) {
        Paint(pixels, cr, surface);
    });
}

void QtPainterTarget::Line(const DrawState& st, POINT from, POINT to) {
    // The smooth target gets logical coordinates, because it applies its own copy of the mapping;
    // passing mapped points would scale them twice.
    if (m_bSmooth)
        return m_smooth.Line(st, from, to);
    gdi::Line(m_shape, DrawClip(), StyleFor(st), Map(from), Map(to));
    PaintShape(st);
}

void QtPainterTarget::Polyline(const DrawState& st, const POINT* pts, int nCount) {
    if (m_bSmooth)
        return m_smooth.Polyline(st, pts, nCount);
    // Checked before Mapped reads the points. Nothing is painted then, so the shape left from an
    // earlier call does not appear again.
    if (!pts || nCount < 2)
        return;
    gdi::Polyline(m_shape, DrawClip(), StyleFor(st), Mapped(pts, nCount), nCount);
    PaintShape(st);
}

void QtPainterTarget::Rectangle(const DrawState& st, const RECT& rc) {
    if (m_bSmooth)
        return m_smooth.Rectangle(st, rc);
    gdi::Rectangle(m_shape, DrawClip(), StyleFor(st), Map(rc));
    PaintShape(st);
}

void QtPainterTarget::Ellipse(const DrawState& st, const RECT& rc) {
    if (m_bSmooth)
        return m_smooth.Ellipse(st, rc);
    gdi::Ellipse(m_shape, DrawClip(), StyleFor(st), Map(rc));
    PaintShape(st);
}

void QtPainterTarget::Polygon(const DrawState& st, const POINT* pts, int nCount) {
    if (m_bSmooth)
        return m_smooth.Polygon(st, pts, nCount);
    // Two points are enough here, as for a polyline; fewer draw nothing.
    if (!pts || nCount < 2)
        return;
    gdi::Polygon(m_shape, DrawClip(), StyleFor(st), Mapped(pts, nCount), nCount);
    PaintShape(st);
}

void QtPainterTarget::Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    if (m_bSmooth)
        return m_smooth.Arc(st, rc, start, end);
    // The start and end points go through the same mapping as the rectangle, so all three stay in
    // one coordinate space. The direction is no argument: it comes with the style, which is why
    // StyleFor compares nArcDirection.
    gdi::Arc(m_shape, DrawClip(), StyleFor(st), Map(rc), Map(start), Map(end));
    PaintShape(st);
}

void QtPainterTarget::Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    if (m_bSmooth)
        return m_smooth.Pie(st, rc, start, end);
    gdi::Pie(m_shape, DrawClip(), StyleFor(st), Map(rc), Map(start), Map(end));
    PaintShape(st);
}

void QtPainterTarget::Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    if (m_bSmooth)
        return m_smooth.Chord(st, rc, start, end);
    gdi::Chord(m_shape, DrawClip(), StyleFor(st), Map(rc), Map(start), Map(end));
    PaintShape(st);
}

// Smooth drawing does these too, so that within a batch it puts the host's set-up back first.
void QtPainterTarget::Text(const DrawState& st, int x, int y, const CString& text) {
    if (m_bSmooth)
        return m_smooth.Text(st, x, y, text);
    QtTargetBase::Text(st, x, y, text);
}

void QtPainterTarget::FillSolid(const RECT& rc, COLORREF cr) {
    if (m_bSmooth)
        return m_smooth.FillSolid(rc, cr);
    // In pixel mode the fills need neither a style nor m_shape, so they leave the style cache as
    // it was.
    QtTargetBase::FillSolid(rc, cr);
}

void QtPainterTarget::FillRect(const RECT& rc, const LOGBRUSH& brush) {
    if (m_bSmooth)
        return m_smooth.FillRect(rc, brush);
    QtTargetBase::FillRect(rc, brush);
}

void QtPainterTarget::FrameRect(const RECT& rc, const LOGBRUSH& brush) {
    if (m_bSmooth)
        return m_smooth.FrameRect(rc, brush);
    QtTargetBase::FrameRect(rc, brush);
}

void QtPainterTarget::FocusRect(const RECT& rc) {
    if (m_bSmooth)
        return m_smooth.FocusRect(rc);
    QtTargetBase::FocusRect(rc);
}

} // namespace pelmora
