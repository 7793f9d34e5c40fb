/*
 * Paints either a live scene, moved and scaled by the base view's offset and zoom, or a frozen
 * picture of the last one. The scene is borrowed, so its owner must call SetScene or Freeze before
 * destroying it.
 */
#include "DiagramView.h"

#include <pelmora/Qt.h>

#include <QPainter>

DiagramView::DiagramView(QWidget* pParent) : ZoomPanView(0.05, 20.0, pParent) {}

void DiagramView::SetScene(const pelmora::diagram::Scene* pScene, bool bFit) {
    m_pScene = pScene;
    m_frozen = QPixmap();
    PictureChanged(bFit);
}

void DiagramView::Freeze() {
    // Grabbing paints through m_pScene, so it comes before the scene is dropped; SetScene also
    // empties m_frozen, so the picture waits in a local.
    QPixmap picture = m_pScene ? viewport()->grab() : QPixmap();
    SetScene(nullptr, false);
    m_frozen = picture;
    viewport()->update();
}

QSizeF DiagramView::PictureSize() const {
    return m_pScene ? QSizeF(m_pScene->Width(), m_pScene->Height()) : QSizeF();
}

void DiagramView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!m_pScene) {
        if (!m_frozen.isNull())
            painter.drawPixmap(0, 0, m_frozen);
        return;
    }
    painter.translate(Offset());
    painter.scale(Zoom(), Zoom());
    painter.fillRect(QRectF(0, 0, m_pScene->Width(), m_pScene->Height()), Qt::white);
    // Smooth: the view is zoomed by the painter, so exact pixels would not stay exact.
    pelmora::QtPainterTarget target(&painter);
    target.SetSmooth(true);
    CDC dc(&target);
    m_pScene->Paint(dc, target);
}
