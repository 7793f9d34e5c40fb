/*
 * Draws a borrowed case and its scene, and turns mouse positions and search texts into indexes
 * into the case's buses. A mouse move is mapped to scene units, hit-tested by the scene and passed
 * to Hover, which updates the tooltip and emits the signal only on a change. ShowBus moves the
 * view and sets the mark that paintEvent rings. The case and scene must match, since an index from
 * one is used in the other.
 */
#include "NetworkView.h"

#include <pelmora/Qt.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

using pelmora::network::Case;
using pelmora::network::NetworkScene;

namespace {

constexpr double kMinZoom = 0.002, kMaxZoom = 20.0;
constexpr double kHoverPixels = 4; // how near the mouse must come to a bar, on the screen
constexpr double kReadableZoom = 1.0;

QString Kv(float fKv) {
    return fKv > 0 ? QStringLiteral("%1 kV").arg(double(fKv)) : QStringLiteral("未给基准电压");
}

QString Name(const pelmora::network::Bus& b) {
    return QString::fromStdString(pelmora::network::BusName(b));
}

} // namespace

NetworkView::NetworkView(QWidget* pParent) : ZoomPanView(kMinZoom, kMaxZoom, pParent) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    viewport()->setMouseTracking(true);
}

void NetworkView::SetNetwork(const Case* pCase, const NetworkScene* pScene, bool bFit) {
    // If either pointer is null both become null, so testing m_pScene alone is enough before
    // m_pCase is dereferenced.
    m_pCase = pScene ? pCase : nullptr;
    m_pScene = pCase ? pScene : nullptr;
    m_hovered.reset();
    if (!m_pScene)
        m_marked.reset();
    PictureChanged(bFit);
}

QSizeF NetworkView::PictureSize() const {
    return m_pScene ? QSizeF(m_pScene->Width(), m_pScene->Height()) : QSizeF();
}

CPoint NetworkView::ToScene(QPointF pt) const {
    // Inverse of ToWidget, rounded to whole scene units: with offset (10, 20) and zoom 0.5, widget
    // point (110, 70) becomes (200, 100).
    const QPointF s = (pt - Offset()) / Zoom();
    return CPoint(LONG(std::lround(s.x())), LONG(std::lround(s.y())));
}

void NetworkView::ShowBus(size_t iBus) {
    if (!m_pScene)
        return;
    // Only ever zooms in: 0.1 becomes 1, while 3 stays 3.
    const double zoom = std::max(Zoom(), kReadableZoom);
    const CPoint at = m_pScene->BusPoint(iBus);
    m_marked = iBus;
    // Solves ToWidget for the offset that puts the bus at the centre: in an 800 by 600 viewport, a
    // bus at (1000, 500) at zoom 1 needs offset (-600, -200).
    SetView(zoom, QRectF(viewport()->rect()).center() - QPointF(at.x, at.y) * zoom);
}

void NetworkView::Paint(QPainter& painter, const NetworkScene& scene, double zoom, QPointF offset) {
    painter.save();
    painter.translate(offset);
    painter.scale(zoom, zoom);
    painter.fillRect(QRectF(0, 0, scene.Width(), scene.Height()), Qt::white);
    // Smooth: the view is zoomed by the painter, so exact pixels would not stay exact.
    pelmora::QtPainterTarget target(&painter);
    target.SetSmooth(true);
    CDC dc(&target);
    scene.Paint(dc, target);
    painter.restore();
}

void NetworkView::paintEvent(QPaintEvent*) {
    if (!m_pScene)
        return;
    QPainter painter(viewport());
    Paint(painter, *m_pScene, Zoom(), Offset());
    if (m_marked) {
        // A ring around the found bus, of a size that shows at any zoom.
        const QPointF at = ToWidget(m_pScene->BusPoint(*m_marked));
        // The radius is in widget pixels, because Paint has restored the painter: 14 up to zoom
        // 0.35, then growing with the picture, 40 at zoom 1.
        const double r = std::max(14.0, 40 * Zoom());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 0, 160), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, r, r);
    }
}

void NetworkView::mouseMoveEvent(QMouseEvent* pEvent) {
    if (Dragging()) {
        ZoomPanView::mouseMoveEvent(pEvent);
        return;
    }
    if (!m_pScene)
        return;
    // Converts the screen distance to scene units, rounded up so it never reaches zero: 8 at zoom
    // 0.5, 2 at zoom 3.
    const int nSlack = int(std::ceil(kHoverPixels / Zoom()));
    Hover(m_pScene->BusAt(ToScene(pEvent->position()), nSlack), pEvent->position().toPoint());
}

bool NetworkView::viewportEvent(QEvent* pEvent) {
    if (pEvent->type() == QEvent::Leave)
        Hover(std::nullopt, QPoint());
    return ZoomPanView::viewportEvent(pEvent);
}

void NetworkView::Hover(std::optional<size_t> iBus, QPoint at) {
    // Moves within the same bus stop here, so the tooltip is not shown again and the signal is not
    // repeated.
    if (iBus == m_hovered)
        return;
    m_hovered = iBus;
    const QString text = iBus ? DescribeBus(*m_pCase, *iBus) : QString();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(viewport()->mapToGlobal(at), text, this);
    emit BusHovered(text);
}

// iBus must be a valid index into c.buses; it is not checked here.
QString NetworkView::DescribeBus(const Case& c, size_t iBus) {
    const pelmora::network::Bus& bus = c.buses[iBus];
    QString head = QStringLiteral("母线 %1").arg(bus.nNumber);
    if (!Name(bus).isEmpty())
        head += QStringLiteral("  ") + Name(bus);
    QStringList lines{head + QStringLiteral("  ") + Kv(bus.fBaseKv)};

    // The far ends, each once with the number of branches to it; those out of service apart.
    std::map<int, std::pair<int, int>> lineEnds, transformerEnds; // number -> (in, out of service)
    std::map<int, float> kvOf;
    for (const pelmora::network::Branch& b : c.branches) {
        if (b.iFrom != iBus && b.iTo != iBus)
            continue;
        // A branch with both ends on this bus gives the bus itself as its far end.
        const size_t iFar = b.iFrom == iBus ? b.iTo : b.iFrom;
        auto& ends = c.IsTransformer(b) ? transformerEnds : lineEnds;
        // Parallel branches share one entry, and the map sorts the entries by bus number. Three
        // lines to bus 7 with one out of service count as (2, 1) and read "7 ×2（停运）".
        auto& n = ends[c.buses[iFar].nNumber];
        (b.bInService ? n.first : n.second) += 1;
        kvOf[c.buses[iFar].nNumber] = c.buses[iFar].fBaseKv;
    }
    auto list = [&](const std::map<int, std::pair<int, int>>& ends, bool bKv) {
        QStringList items;
        for (const auto& [nNumber, n] : ends) {
            QString item = QString::number(nNumber);
            if (bKv)
                item += QStringLiteral("（%1）").arg(Kv(kvOf[nNumber]));
            if (n.first > 1)
                item += QStringLiteral(" ×%1").arg(n.first);
            if (n.second > 0)
                item += n.second > 1 ? QStringLiteral("（%1 条停运）").arg(n.second)
                                     : QStringLiteral("（停运）");
            items << item;
        }
        return items.join(QStringLiteral("、"));
    };
    if (!lineEnds.empty())
        lines << QStringLiteral("线路至 ") + list(lineEnds, false);
    if (!transformerEnds.empty())
        lines << QStringLiteral("变压器至 ") + list(transformerEnds, true);

    QStringList equipment;
    int nGenerators = 0, nOff = 0;
    for (const pelmora::network::Generator& g : c.generators)
        if (g.iBus == iBus)
            (g.bInService ? nGenerators : nOff) += 1;
    // The first number is the total, including units out of service: three running and one stopped
    // give 4 with 1 stopped.
    if (nGenerators + nOff > 0)
        equipment
            << (nOff ? QStringLiteral("发电机 %1 台（%2 台停运）").arg(nGenerators + nOff).arg(nOff)
                     : QStringLiteral("发电机 %1 台").arg(nGenerators));
    if (bus.HasLoad())
        equipment << QStringLiteral("负荷 %1 MW / %2 MVAr").arg(bus.dPd).arg(bus.dQd);
    // The sign selects the kind and the amount is shown positive: -50 is listed as a reactor of 50
    // MVAr. Zero adds nothing.
    if (bus.dBs > 0)
        equipment << QStringLiteral("并联电容器 %1 MVAr").arg(bus.dBs);
    else if (bus.dBs < 0)
        equipment << QStringLiteral("并联电抗器 %1 MVAr").arg(-bus.dBs);
    if (!equipment.empty())
        lines << equipment.join(QStringLiteral("  "));
    if (lineEnds.empty() && transformerEnds.empty() && equipment.empty())
        lines << QStringLiteral("无连接");
    return lines.join('\n');
}

std::optional<size_t> NetworkView::FindBus(const Case& c, const QString& text) {
    const QString wanted = text.simplified();
    if (wanted.isEmpty())
        return std::nullopt;
    bool bNumber = false;
    const int nNumber = wanted.toInt(&bNumber);
    // A number that no bus has is not a failure yet: it goes on to the name search, since a name
    // may contain digits.
    if (bNumber)
        if (const std::optional<size_t> i = c.FindBus(nNumber))
            return i;
    // Whole name, then a beginning, then a part; each the first in the file's order.
    std::optional<size_t> begins, contains;
    // A whole match returns at once, but weaker matches must wait for the end of the loop, as a
    // later bus may match better. With "Northeast", "East 2" and "East" in that order, "east"
    // finds the third, "eas" the second and "th" the first.
    for (size_t i = 0; i < c.buses.size(); ++i) {
        const QString name = Name(c.buses[i]);
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
        if (!begins && name.startsWith(wanted, Qt::CaseInsensitive))
            begins = i;
        if (!contains && name.contains(wanted, Qt::CaseInsensitive))
            contains = i;
    }
    return begins ? begins : contains;
}
