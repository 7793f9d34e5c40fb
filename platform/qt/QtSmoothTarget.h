// A device target that draws GDI's shapes on a QPainter as antialiased vector paths: GDI's
// geometry in device units (paths through the centres of the pixels a 1-pixel pen would ink,
// arcs between the same radials as the exact drawing), not pixels. Suits scaled pictures and
// vector files such as SVG and PDF.
#pragma once

#include "platform/qt/QtTargetBase.h"

#include <QBrush>
#include <QPen>
#include <QPointF>

#include <vector>

class QPainterPath;

namespace pelmora {

namespace gdi {
struct Pen;
struct Style;
} // namespace gdi

class QtSmoothTarget : public QtTargetBase {
public:
    explicit QtSmoothTarget(QPainter* pPainter);
    ~QtSmoothTarget() override;

    void Line(const DrawState& st, POINT from, POINT to) override;
    void Rectangle(const DrawState& st, const RECT& rc) override;
    void Ellipse(const DrawState& st, const RECT& rc) override;
    void Polygon(const DrawState& st, const POINT* pts, int nCount) override;
    void Polyline(const DrawState& st, const POINT* pts, int nCount) override;
    void Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) override;

protected:
    bool IsSmoothText() const override { return true; }

private:
    class Scope;

    // The points in painter coordinates, offset by o, into m_points (at least two, all within
    // the coordinate range, else false).
    bool Through(const POINT* pts, int nCount, double o);
    // Sets the painter up for the style; a path is needed for a hatch's gaps.
    void Prepare(Scope& scope, const gdi::Style& style, const DrawState& st, bool bFill,
                 const QPainterPath* pPath);
    void DrawPath(const QPainterPath& path, const gdi::Style& style, const DrawState& st,
                  bool bFill);
    // The Qt pen and brush, made again only when they change from one call to the next.
    const QPen& PenFor(const gdi::Pen& pen, COLORREF cr);
    const QBrush& BrushFor(const LOGBRUSH& brush);

    std::vector<QPointF> m_points;
    QPen m_pen;
    bool m_bPen = false;
    int m_nPenWidth = 0;
    COLORREF m_crPen = 0;
    std::vector<int> m_penDashes;
    QBrush m_brush;
    bool m_bBrush = false;
    LOGBRUSH m_logBrush{};
};

} // namespace pelmora
