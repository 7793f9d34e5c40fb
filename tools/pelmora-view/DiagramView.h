// The canvas of the viewer: paints a resolved diagram through the library's device context on
// a QPainter, zoomed and panned with the mouse and the keys.
#pragma once

#include "Scene.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <optional>

class DiagramView : public QWidget {
    Q_OBJECT
public:
    explicit DiagramView(QWidget* pParent = nullptr);

    // The scene to show; nullptr shows nothing. The view keeps its zoom unless asked to fit.
    void SetScene(const pelmora::diagram::Scene* pScene, bool bFit);
    void ZoomBy(double factor, QPointF anchor);
    void ZoomIn() { ZoomBy(1.25, rect().center()); }
    void ZoomOut() { ZoomBy(0.8, rect().center()); }
    // Fits the diagram to the window, and keeps it fitted as the window changes size until
    // the user zooms or pans.
    void FitToWindow();
    double Zoom() const { return m_zoom; }
    bool IsFitted() const { return m_bFitMode; }
    // Keeps what is shown as a picture and lets the scene go: the picture stays on screen (behind
    // a box, say) until the next SetScene, while the figures the scene points at are replaced.
    void Freeze();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    const pelmora::diagram::Scene* m_pScene = nullptr;
    double m_zoom = 1.0;
    QPointF m_offset;              // where the diagram's (0, 0) lands, in widget pixels
    std::optional<QPointF> m_drag; // the last mouse position while dragging
    bool m_bFitPending = false;
    bool m_bFitMode = false;
    QPixmap m_frozen;
};
