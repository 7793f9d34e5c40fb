// A device target that draws GDI's shapes on a QPainter as antialiased vector paths: GDI's
// geometry in device units (paths through the centres of the pixels a 1-pixel pen would ink,
// arcs between the same radials as the exact drawing), not pixels. Suits scaled pictures and
// vector files such as SVG and PDF.
#pragma once

#include "platform/qt/QtTargetBase.h"

class QPainterPath;

namespace pelmora {

class QtSmoothTarget : public QtTargetBase {
public:
    explicit QtSmoothTarget(QPainter* pPainter) : QtTargetBase(pPainter) {}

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
    // The path through the points (at least two, all within the coordinate range, else false).
    bool Through(QPainterPath& path, const POINT* pts, int nCount, double o) const;
};

} // namespace pelmora
