/*
 * Forwards device drawing calls to one of two drawings on the same painter, one exact and one
 * smooth. m_pDrawing selects the receiver, and SetSmooth moves it at any time. Mapping and font go
 * to both drawings, so a switch in mid-picture keeps position and text size. Batches are the
 * exception to plain forwarding, because a switch may come between a begin and its end.
 */
#include "platform/qt/QtPainterTarget.h"

namespace pelmora {

// Drawing starts out exact, through the default value of m_pDrawing.
QtPainterTarget::QtPainterTarget(QPainter* pPainter)
    : m_pPainter(pPainter), m_exact(pPainter), m_smooth(pPainter) {}

// A copy draws with its own two drawings, the same way as the original.
QtPainterTarget::QtPainterTarget(const QtPainterTarget& other)
    : DeviceTarget(other), m_pPainter(other.m_pPainter), m_exact(other.m_exact),
      m_smooth(other.m_smooth),
      m_pDrawing(other.IsSmooth() ? static_cast<QtTargetBase*>(&m_smooth) : &m_exact),
      m_nSmoothBatch(other.m_nSmoothBatch) {}

QtPainterTarget::~QtPainterTarget() = default;

void QtPainterTarget::SetMapping(QPoint origin, int nScale) {
    m_exact.SetMapping(origin, nScale);
    m_smooth.SetMapping(origin, nScale);
}

void QtPainterTarget::SetFont(const QString& family, int nPixelHeight) {
    m_exact.SetFont(family, nPixelHeight);
    m_smooth.SetFont(family, nPixelHeight);
}

// Only the pointer moves; a batch already open on the smooth drawing stays open until its own
// EndBatch.
void QtPainterTarget::SetSmooth(bool bSmooth) {
    m_pDrawing = bSmooth ? static_cast<QtTargetBase*>(&m_smooth) : &m_exact;
}

// The exact drawing gets every batch. The smooth drawing gets the batches that start while
// drawing smooth and those inside them, so that its pairs match whenever SetSmooth comes.
void QtPainterTarget::BeginBatch() {
    m_exact.BeginBatch();
    // Begin while smooth, switch to exact, begin again: the count goes 1, 2, and two ends bring it
    // back to 0. A batch begun while exact leaves the count at 0, so its end skips the smooth
    // drawing even after a switch.
    if (IsSmooth() || m_nSmoothBatch > 0) {
        ++m_nSmoothBatch;
        m_smooth.BeginBatch();
    }
}

void QtPainterTarget::EndBatch() {
    // Ends run in the reverse order of the begins, which keeps the smooth batch nested inside the
    // exact one.
    if (m_nSmoothBatch > 0) {
        --m_nSmoothBatch;
        m_smooth.EndBatch();
    }
    m_exact.EndBatch();
}

void QtPainterTarget::Line(const DrawState& st, POINT from, POINT to) {
    m_pDrawing->Line(st, from, to);
}

void QtPainterTarget::Polyline(const DrawState& st, const POINT* pts, int nCount) {
    m_pDrawing->Polyline(st, pts, nCount);
}

void QtPainterTarget::Rectangle(const DrawState& st, const RECT& rc) {
    m_pDrawing->Rectangle(st, rc);
}

void QtPainterTarget::Ellipse(const DrawState& st, const RECT& rc) {
    m_pDrawing->Ellipse(st, rc);
}

void QtPainterTarget::Polygon(const DrawState& st, const POINT* pts, int nCount) {
    m_pDrawing->Polygon(st, pts, nCount);
}

void QtPainterTarget::Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    m_pDrawing->Arc(st, rc, start, end);
}

void QtPainterTarget::Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    m_pDrawing->Pie(st, rc, start, end);
}

void QtPainterTarget::Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    m_pDrawing->Chord(st, rc, start, end);
}

void QtPainterTarget::Text(const DrawState& st, int x, int y, const CString& text) {
    m_pDrawing->Text(st, x, y, text);
}

void QtPainterTarget::FillSolid(const RECT& rc, COLORREF cr) {
    m_pDrawing->FillSolid(rc, cr);
}

void QtPainterTarget::FillRect(const RECT& rc, const LOGBRUSH& brush) {
    m_pDrawing->FillRect(rc, brush);
}

void QtPainterTarget::FrameRect(const RECT& rc, const LOGBRUSH& brush) {
    m_pDrawing->FrameRect(rc, brush);
}

void QtPainterTarget::FocusRect(const RECT& rc) {
    m_pDrawing->FocusRect(rc);
}

// The drawing that would paint the text measures it, so measure again after SetSmooth.
SIZE QtPainterTarget::TextExtent(const CString& text) {
    return m_pDrawing->TextExtent(text);
}

} // namespace pelmora
