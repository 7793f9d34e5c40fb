// The canvas of the viewer for a power-flow case: paints the network's scene through the
// library's device context on a QPainter, zoomed, panned and scrolled as every view of the
// viewer is; the
// bus under the mouse is described, and a bus found by number or name is brought to the middle
// and marked.
#pragma once

#include "Case.h"
#include "Network.h"
#include "ZoomPanView.h"

#include <QPointF>
#include <QString>

#include <optional>

class QPainter;

class NetworkView : public ZoomPanView {
    Q_OBJECT
public:
    explicit NetworkView(QWidget* pParent = nullptr);

    // The case and its scene to show (both outlive their use here); nullptrs show nothing.
    void SetNetwork(const pelmora::network::Case* pCase,
                    const pelmora::network::NetworkScene* pScene, bool bFit);
    const pelmora::network::NetworkScene* Scene() const { return m_pScene; }

    // Where a point of the scene is in the widget, and back.
    QPointF ToWidget(CPoint pt) const { return Offset() + QPointF(pt.x, pt.y) * Zoom(); }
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
    QSizeF PictureSize() const override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    // The mouse leaving the viewport (for the window or a scroll bar) ends the hover.
    bool viewportEvent(QEvent* pEvent) override;

private:
    void Hover(std::optional<size_t> iBus, QPoint at);

    const pelmora::network::Case* m_pCase = nullptr;
    const pelmora::network::NetworkScene* m_pScene = nullptr;
    std::optional<size_t> m_hovered, m_marked;
};
