#include "ZoomPanView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFitMargin = 16; // around the picture at fit, in pixels
constexpr int kStep = 40;         // an arrow key's or a scroll arrow's move, in pixels

} // namespace

ZoomPanView::ZoomPanView(double minZoom, double maxZoom, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_minZoom(minZoom), m_maxZoom(maxZoom) {
    setFrameShape(QFrame::NoFrame); // the viewport's pixels are the widget's
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    viewport()->setPalette(pal);
    // No picture yet, no bars.
    for (QScrollBar* pBar : {horizontalScrollBar(), verticalScrollBar()}) {
        pBar->setSingleStep(kStep);
        pBar->setRange(0, 0);
    }
}

void ZoomPanView::PictureChanged(bool bFit) {
    if (bFit || m_bFitted)
        FitToWindow();
    SyncScrollBars();
    viewport()->update();
}

void ZoomPanView::FitToWindow() {
    m_bFitted = true;
    Fit();
    SyncScrollBars();
    viewport()->update();
}

void ZoomPanView::Fit() {
    const QSizeF picture = PictureSize();
    // Without a picture or a window yet, the fit is made once both are there.
    if (picture.isEmpty() || viewport()->width() < 2 || viewport()->height() < 2)
        return;
    const double zoom =
        std::clamp(std::min((viewport()->width() - 2 * kFitMargin) / picture.width(),
                            (viewport()->height() - 2 * kFitMargin) / picture.height()),
                   m_minZoom, m_maxZoom);
    m_zoom = zoom;
    m_offset = QPointF((viewport()->width() - picture.width() * zoom) / 2,
                       (viewport()->height() - picture.height() * zoom) / 2);
}

void ZoomPanView::ZoomBy(double factor, QPointF anchor) {
    const double zoom = std::clamp(m_zoom * factor, m_minZoom, m_maxZoom);
    // The point under the anchor stays where it is.
    SetView(zoom, anchor - (anchor - m_offset) * (zoom / m_zoom));
}

void ZoomPanView::SetView(double zoom, QPointF offset) {
    m_zoom = std::clamp(zoom, m_minZoom, m_maxZoom);
    m_offset = offset;
    m_bFitted = false;
    SyncScrollBars();
    viewport()->update();
}

void ZoomPanView::Pan(QPointF by) {
    SetView(m_zoom, m_offset + by);
}

void ZoomPanView::SyncScrollBars() {
    const QScopedValueRollback guard(m_bSyncing, true);
    // A bar that appears or goes resizes the viewport, which may fit the picture again and
    // changes the other bar's page: set both until the viewport keeps its size.
    for (int nRound = 0; nRound < 3; ++nRound) {
        const QSize before = viewport()->size();
        const QSizeF extent = PictureSize() * m_zoom;
        auto sync = [&](QScrollBar* pBar, double offset, double length, int nPage) {
            if (PictureSize().isEmpty()) {
                pBar->setRange(0, 0);
                return;
            }
            // The bar's value is the picture's pixel at the window's edge; the range reaches
            // the picture's far side, and wherever the window is now.
            const int nValue = int(std::lround(-offset));
            pBar->setRange(std::min(0, nValue), std::max(int(std::ceil(length)) - nPage, nValue));
            pBar->setPageStep(std::max(1, nPage));
            pBar->setValue(nValue);
        };
        sync(horizontalScrollBar(), m_offset.x(), extent.width(), viewport()->width());
        sync(verticalScrollBar(), m_offset.y(), extent.height(), viewport()->height());
        // The area shows or hides its bars only later, after a queued signal; setting its
        // policy lays them out now, so that the state and the screen never disagree.
        setHorizontalScrollBarPolicy(horizontalScrollBarPolicy());
        if (viewport()->size() == before)
            break;
        if (m_bFitted)
            Fit(); // to the viewport's new size
    }
}

void ZoomPanView::scrollContentsBy(int dx, int dy) {
    if (m_bSyncing)
        return;
    // The user moved a bar: the picture follows it.
    QPointF offset = m_offset;
    if (dx != 0)
        offset.setX(-horizontalScrollBar()->value());
    if (dy != 0)
        offset.setY(-verticalScrollBar()->value());
    SetView(m_zoom, offset);
}

void ZoomPanView::wheelEvent(QWheelEvent* pEvent) {
    const double steps = pEvent->angleDelta().y() / 120.0;
    if (steps != 0)
        ZoomBy(std::pow(1.2, steps), pEvent->position());
    pEvent->accept();
}

void ZoomPanView::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton || pEvent->button() == Qt::MiddleButton) {
        m_drag = pEvent->position();
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
}

void ZoomPanView::mouseMoveEvent(QMouseEvent* pEvent) {
    if (!m_drag)
        return;
    const QPointF by = pEvent->position() - *m_drag;
    m_drag = pEvent->position();
    Pan(by);
}

void ZoomPanView::mouseReleaseEvent(QMouseEvent*) {
    m_drag.reset();
    viewport()->unsetCursor();
}

void ZoomPanView::keyPressEvent(QKeyEvent* pEvent) {
    switch (pEvent->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomIn();
        break;
    case Qt::Key_Minus:
        ZoomOut();
        break;
    case Qt::Key_0:
        FitToWindow();
        break;
    case Qt::Key_Left:
        Pan(QPointF(kStep, 0));
        break;
    case Qt::Key_Right:
        Pan(QPointF(-kStep, 0));
        break;
    case Qt::Key_Up:
        Pan(QPointF(0, kStep));
        break;
    case Qt::Key_Down:
        Pan(QPointF(0, -kStep));
        break;
    default:
        QAbstractScrollArea::keyPressEvent(pEvent);
    }
}

void ZoomPanView::resizeEvent(QResizeEvent*) {
    // Called for the area and for its viewport; the viewport's size is what counts. A resize
    // while the bars are being set is taken up by SyncScrollBars itself.
    if (m_bSyncing)
        return;
    if (m_bFitted)
        FitToWindow();
    else
        SyncScrollBars();
}
