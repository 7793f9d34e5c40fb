// A device target that draws on a QPainter: a widget, an image, an SVG or a PDF.
//
// It keeps GDI's geometry pixel for pixel (see GdiRaster.h, shared with the headless raster
// target) and only paints the pixels it is given, as axis-aligned rectangles without
// antialiasing, so a raster picture looks as it did on the original platform. Asked to draw
// smooth, it hands the shapes to a QtSmoothTarget on the same painter instead.
#pragma once

#include "platform/qt/QtSmoothTarget.h"
#include "platform/qt/QtTargetBase.h"

#include <vector>

namespace pelmora {

class QtPainterTarget : public QtTargetBase {
public:
    explicit QtPainterTarget(QPainter* pPainter);
    ~QtPainterTarget() override;

    // The mapping and the font hold for the smooth drawing too.
    void SetMapping(QPoint origin, int nScale);
    void SetFont(const QString& family, int nPixelHeight);

    // Smooth drawing: antialiased vector paths rather than GDI's exact pixels.
    void SetSmooth(bool bSmooth) { m_bSmooth = bSmooth; }
    bool IsSmooth() const { return m_bSmooth; }
    // The narrowest stroke of the smooth drawing, in painter coordinates.
    void SetMinimumPenWidth(qreal dWidth) { m_smooth.SetMinimumPenWidth(dWidth); }
    // The painter it draws on.
    QPainter* Painter() const { return m_pPainter; }

    void Line(const DrawState& st, POINT from, POINT to) override;
    void Rectangle(const DrawState& st, const RECT& rc) override;
    void Ellipse(const DrawState& st, const RECT& rc) override;
    void Polygon(const DrawState& st, const POINT* pts, int nCount) override;
    void Polyline(const DrawState& st, const POINT* pts, int nCount) override;
    void Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    // The batch holds for the smooth drawing too.
    void Text(const DrawState& st, int x, int y, const CString& text) override;
    void FillSolid(const RECT& rc, COLORREF cr) override;
    void FillRect(const RECT& rc, const LOGBRUSH& brush) override;
    void FrameRect(const RECT& rc, const LOGBRUSH& brush) override;
    void FocusRect(const RECT& rc) override;
    void BeginBatch() override;
    void EndBatch() override;

protected:
    bool IsSmoothText() const override { return m_bSmooth; }

private:
    // The fill in the brush (and a hatch's gaps in the background colour), then the outline,
    // of m_shape.
    void PaintShape(const DrawState& st);
    using QtTargetBase::Paint;
    // gdi::StyleOf(st, m_nScale), worked out again only when what it depends on changes.
    const gdi::Style& StyleFor(const DrawState& st);
    // The points in painter coordinates, in a buffer kept between calls.
    const gdi::Point* Mapped(const POINT* pts, int nCount);

    QtSmoothTarget m_smooth;
    // The shape of the current call and its points, kept for their buffers.
    gdi::Shape m_shape;
    std::vector<gdi::Point> m_points;
    bool m_bSmooth = false;
    int m_nSmoothBatch = 0;
    gdi::Style m_style;
    bool m_bStyle = false;
    DrawState m_styleState{};
    int m_nStyleScale = 0;
};

} // namespace pelmora
