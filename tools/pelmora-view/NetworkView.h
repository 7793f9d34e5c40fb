// The canvas of the viewer for a power-flow case: paints the network's scene through the
// library's device context on a QPainter, zoomed and panned with the mouse and the keys; the
// bus under the mouse is described, and a bus found by number or name is brought to the middle
// and marked.
#pragma once

#include "Case.h"
#include "Network.h"

#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

class NetworkView : public QWidget {
    Q_OBJECT
public:
    explicit NetworkView(QWidget* pParent = nullptr);

    // The case and its scene to show (both outlive their use here); nullptrs show nothing.
    void SetNetwork(const pelmora::network::Case* pCase,
                    const pelmora::network::NetworkScene* pScene, bool bFit);
    void ZoomBy(double factor, QPointF anchor);
    void ZoomIn() { ZoomBy(1.25, rect().center()); }
    void ZoomOut() { ZoomBy(0.8, rect().center()); }
    void FitToWindow();
    double Zoom() const { return m_zoom; }
    const pelmora::network::NetworkScene* Scene() const { return m_pScene; }

    // Where a point of the scene is in the widget, and back.
    QPointF ToWidget(CPoint pt) const { return m_offset + QPointF(pt.x, pt.y) * m_zoom; }
    CPoint ToScene(QPointF pt) const;

    // Brings the bus to the middle, zoomed in far enough to read its label, and marks it.
    void ShowBus(size_t iBus);
    std::optional<size_t> MarkedBus() const { return m_marked; }
    std::optional<size_t> HoveredBus() const { return m_hovered; }

    // What the viewer paints for a scene at a zoom and an offset, the background included.
    static void Paint(QPainter& painter, const pelmora::network::NetworkScene& scene, double zoom,
                      QPointF offset);

    // The bus's number, name and base voltage, and what is connected to it, in a few lines.
    static QString DescribeBus(const pelmora::network::Case& c, size_t iBus);
    // The bus a text names: its number, else its name (blanks and case aside), whole before a
    // beginning before a part; the first of the file's order among equals.
    static std::optional<size_t> FindBus(const pelmora::network::Case& c, const QString& text);

signals:
    // The description of the bus under the mouse; empty when the mouse leaves it.
    void BusHovered(const QString& text);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void Hover(std::optional<size_t> iBus, QPoint at);
    void Pan(QPointF by);

    const pelmora::network::Case* m_pCase = nullptr;
    const pelmora::network::NetworkScene* m_pScene = nullptr;
    double m_zoom = 1.0;
    QPointF m_offset;              // where the scene's (0, 0) lands, in widget pixels
    std::optional<QPointF> m_drag; // the last mouse position while dragging
    std::optional<size_t> m_hovered, m_marked;
    bool m_bFitPending = false;
    bool m_bFitted = false; // shown at fit, not zoomed or moved since: a resize fits again
};
