// The canvas that the viewer's views share: a picture of a given size in drawing units, zoomed
// with the wheel and the keys, panned by dragging, with the arrow keys and with the scroll bars.
// The zoom and where the picture's (0, 0) lands in the window are the one state: the scroll bars
// show it, appear only while the picture reaches beyond the window, and set it when the user
// moves them.
#pragma once

#include <QAbstractScrollArea>
#include <QPointF>
#include <QSizeF>

#include <optional>

class ZoomPanView : public QAbstractScrollArea {
    Q_OBJECT
public:
    void ZoomBy(double factor, QPointF anchor);
    void ZoomIn() { ZoomBy(1.25, QRectF(viewport()->rect()).center()); }
    void ZoomOut() { ZoomBy(0.8, QRectF(viewport()->rect()).center()); }
    // Fits the picture to the window, and keeps it fitted as the window changes size until
    // the user zooms, pans or scrolls.
    void FitToWindow();
    double Zoom() const { return m_zoom; }
    bool IsFitted() const { return m_bFitted; }
    // Where the picture's (0, 0) lands, in the pixels of the viewport.
    QPointF Offset() const { return m_offset; }

protected:
    ZoomPanView(double minZoom, double maxZoom, QWidget* pParent);

    // The picture's size in drawing units; empty when there is nothing to show.
    virtual QSizeF PictureSize() const = 0;
    // After the picture changed (or went): fits it when asked or when it was fitted, and the
    // scroll bars follow.
    void PictureChanged(bool bFit);
    // Shows the picture at the zoom (within the limits) with its (0, 0) at the offset.
    void SetView(double zoom, QPointF offset);
    void Pan(QPointF by);
    bool Dragging() const { return m_drag.has_value(); }

    void wheelEvent(QWheelEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Sets the zoom and the offset that fit the picture to the viewport.
    void Fit();
    // The scroll bars show the state: their range spans the picture and the window's place.
    void SyncScrollBars();

    const double m_minZoom, m_maxZoom;
    double m_zoom = 1.0;
    QPointF m_offset;
    std::optional<QPointF> m_drag; // the last mouse position while dragging
    bool m_bFitted = false;        // shown at fit, not zoomed or moved since: a resize fits again
    bool m_bSyncing = false;       // the bars are being set from the state, not by the user
};
