// A device target that draws GDI's shapes on a QPainter as antialiased vector paths: GDI's
// geometry in device units (paths through the centres of the pixels a 1-pixel pen would ink,
// arcs between the same radials as the exact drawing), not pixels. Suits scaled pictures and
// vector files such as SVG and PDF. On an image drawn at whole pixels, 1-pixel solid lines
// along rows and columns, and the sides of boxes outlined with such a pen, are written into
// the image straight: the pixels the painter would give them, at a fraction of its cost.
#pragma once

#include "platform/qt/QtTargetBase.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

#include <vector>

namespace pelmora {

namespace gdi {
struct Pen;
struct Style;
} // namespace gdi

class QtSmoothTarget : public QtTargetBase {
public:
    explicit QtSmoothTarget(QPainter* pPainter);
    ~QtSmoothTarget() override;

    // The narrowest stroke, in painter coordinates: a vector page scaled down keeps its thin
    // lines visible on paper. 0 (the default) leaves every pen as wide as it is.
    void SetMinimumPenWidth(qreal dWidth) {
        m_dMinPenWidth = dWidth;
        m_bPen = false;
    }

    void Line(const DrawState& st, POINT from, POINT to) override;
    void Rectangle(const DrawState& st, const RECT& rc) override;
    void Ellipse(const DrawState& st, const RECT& rc) override;
    void Polygon(const DrawState& st, const POINT* pts, int nCount) override;
    void Polyline(const DrawState& st, const POINT* pts, int nCount) override;
    void Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    // These draw as the host's painter has it, not as the last shape left it.
    void Text(const DrawState& st, int x, int y, const CString& text) override;
    void FillSolid(const RECT& rc, COLORREF cr) override;
    void FillRect(const RECT& rc, const LOGBRUSH& brush) override;
    void FrameRect(const RECT& rc, const LOGBRUSH& brush) override;
    void FocusRect(const RECT& rc) override;
    // Within a batch the painter keeps the pen, brush and hints of the last call, and gets the
    // host's back at the end of the outermost batch; outside one, at the end of every call.
    void BeginBatch() override;
    void EndBatch() override;

protected:
    bool IsSmoothText() const override { return true; }

private:
    class Scope;

    // The points in painter coordinates, offset by o, into m_points (at least two, all within
    // the coordinate range, else false).
    bool Through(const POINT* pts, int nCount, double o);
    // An empty path with the fill rule, in the memory of the last one.
    QPainterPath& NewPath(Qt::FillRule rule = Qt::OddEvenFill);
    // Sets the painter up for the style, all but the brush for a line; a path is needed for a
    // hatch's gaps.
    void PreparePen(const gdi::Style& style, const DrawState& st);
    void Prepare(const gdi::Style& style, const DrawState& st, bool bFill,
                 const QPainterPath* pPath);
    // Keeps the host's state of the painter aside and makes the painter antialiased, unless it
    // is taken already; puts the host's state back.
    void TakePainter();
    void GivePainterBack();
    // An opaque background in the colour for a dashed pen's gaps, or the host's background.
    void SetBackground(COLORREF cr);
    void HostBackground();
    void DrawPath(const QPainterPath& path, const gdi::Style& style, const DrawState& st,
                  bool bFill);
    // The Qt pen and brush, made again only when they change from one call to the next.
    const QPen& PenFor(const gdi::Pen& pen, COLORREF cr);
    const QBrush& BrushFor(const LOGBRUSH& brush);
    // Whether the pen strokes solid and one pixel wide: along a row or a column of pixel
    // centres it covers whole pixels.
    bool IsHairline(const gdi::Pen& pen) const;
    // The painter's image where whole pixels of an opaque colour can be written into it as
    // the painter would leave them: DirectSurface() at one pixel a painter unit, else no bits.
    // Looked up once a batch.
    const Surface& StraightSurface();
    // A box with a hairline outline and a solid fill or none, at least 3 pixels a side, on the
    // surface.
    void StraightBox(const gdi::Style& style, const DrawState& st, const gdi::Box& box,
                     const Surface& s);
    // The hairline pen in the colour with flat caps.
    const QPen& FlatHairlineFor(COLORREF cr);
    // Writes the pixels of the box (in painter coordinates, right and bottom excluded) that lie
    // in the image, in the colour.
    static void FillStraight(const Surface& s, const gdi::Box& box, COLORREF cr);

    // What the painter had from the host before this target took it.
    struct HostState {
        QPen pen;
        QBrush brush;
        bool bAntialiased = false;
        Qt::BGMode mode = Qt::TransparentMode;
        QBrush background;
    };
    HostState m_host;
    int m_nBatch = 0;
    bool m_bTaken = false;
    Surface m_straight;
    bool m_bStraight = false;   // m_straight is the batch's
    bool m_bBackground = false; // the painter has the background of m_crBackground
    COLORREF m_crBackground = 0;
    const QPen m_noPen{Qt::NoPen};

    std::vector<QPointF> m_points;
    QPainterPath m_path;
    QPen m_pen;
    bool m_bPen = false;
    qreal m_dMinPenWidth = 0;
    int m_nPenWidth = 0;
    COLORREF m_crPen = 0;
    std::vector<int> m_penDashes;
    QPen m_flatHairline;
    bool m_bFlatHairline = false;
    COLORREF m_crFlatHairline = 0;
    QBrush m_brush;
    bool m_bBrush = false;
    LOGBRUSH m_logBrush{};
};

} // namespace pelmora
