#include "DiagramView.h"

#include <pelmora/Qt.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

DiagramView::DiagramView(QWidget* pParent) : QWidget(pParent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

void DiagramView::SetScene(const pelmora::diagram::Scene* pScene, bool bFit) {
    m_pScene = pScene;
    m_frozen = QPixmap();
    if (bFit)
        FitToWindow();
    update();
}

void DiagramView::Freeze() {
    QPixmap picture = m_pScene ? grab() : QPixmap();
    SetScene(nullptr, false);
    m_frozen = picture;
    update();
}

void DiagramView::FitToWindow() {
    m_bFitMode = true;
    if (!m_pScene)
        return;
    if (width() < 2 || height() < 2) {
        m_bFitPending = true;
        return;
    }
    const double margin = 16;
    m_zoom = std::clamp(std::min((width() - 2 * margin) / m_pScene->Width(),
                                 (height() - 2 * margin) / m_pScene->Height()),
                        0.05, 20.0);
    m_offset = QPointF((width() - m_pScene->Width() * m_zoom) / 2,
                       (height() - m_pScene->Height() * m_zoom) / 2);
    update();
}

void DiagramView::ZoomBy(double factor, QPointF anchor) {
    m_bFitMode = false;
    const double zoom = std::clamp(m_zoom * factor, 0.05, 20.0);
    // The point under the anchor stays where it is.
    m_offset = anchor - (anchor - m_offset) * (zoom / m_zoom);
    m_zoom = zoom;
    update();
}

void DiagramView::paintEvent(QPaintEvent*) {
    if (!m_pScene) {
        if (!m_frozen.isNull())
            QPainter(this).drawPixmap(0, 0, m_frozen);
        return;
    }
    QPainter painter(this);
    painter.translate(m_offset);
    painter.scale(m_zoom, m_zoom);
    painter.fillRect(QRectF(0, 0, m_pScene->Width(), m_pScene->Height()), Qt::white);
    // Smooth: the view is zoomed by the painter, so exact pixels would not stay exact.
    pelmora::QtPainterTarget target(&painter);
    target.SetSmooth(true);
    CDC dc(&target);
    m_pScene->Paint(dc, target);
}

void DiagramView::wheelEvent(QWheelEvent* pEvent) {
    const double steps = pEvent->angleDelta().y() / 120.0;
    if (steps != 0)
        ZoomBy(std::pow(1.2, steps), pEvent->position());
    pEvent->accept();
}

void DiagramView::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton || pEvent->button() == Qt::MiddleButton) {
        m_drag = pEvent->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void DiagramView::mouseMoveEvent(QMouseEvent* pEvent) {
    if (!m_drag)
        return;
    m_bFitMode = false;
    m_offset += pEvent->position() - *m_drag;
    m_drag = pEvent->position();
    update();
}

void DiagramView::mouseReleaseEvent(QMouseEvent*) {
    m_drag.reset();
    unsetCursor();
}

void DiagramView::keyPressEvent(QKeyEvent* pEvent) {
    const double step = 40;
    if (pEvent->key() == Qt::Key_Left || pEvent->key() == Qt::Key_Right ||
        pEvent->key() == Qt::Key_Up || pEvent->key() == Qt::Key_Down)
        m_bFitMode = false;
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
        m_offset.rx() += step;
        update();
        break;
    case Qt::Key_Right:
        m_offset.rx() -= step;
        update();
        break;
    case Qt::Key_Up:
        m_offset.ry() += step;
        update();
        break;
    case Qt::Key_Down:
        m_offset.ry() -= step;
        update();
        break;
    default:
        QWidget::keyPressEvent(pEvent);
    }
}

void DiagramView::resizeEvent(QResizeEvent*) {
    if (m_bFitPending || m_bFitMode) {
        m_bFitPending = false;
        FitToWindow();
    }
}
