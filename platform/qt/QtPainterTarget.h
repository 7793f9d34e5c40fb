// A device target that draws on a QPainter: a widget, an image, an SVG or a PDF.
//
// It keeps GDI's geometry pixel for pixel (see GdiRaster.h and PixelTarget.h, shared with the
// headless raster target) and only paints the pixels it is given, as axis-aligned rectangles
// without antialiasing, so a raster picture looks as it did on the original platform. Asked
// to draw smooth, it hands every call to a QtSmoothTarget on the same painter instead.
#pragma once

#include "platform/qt/QtSmoothTarget.h"
#include "platform/qt/QtTargetBase.h"

namespace pelmora {

// GDI's exact pixels on a QPainter, text without antialiasing: the drawing of a
// QtPainterTarget that is not asked to draw smooth.
class QtExactTarget final : public QtTargetBase {
public:
    using QtTargetBase::QtTargetBase;

protected:
    bool IsSmoothText() const override { return false; }
};

class QtPainterTarget : public DeviceTarget {
public:
    explicit QtPainterTarget(QPainter* pPainter);
    QtPainterTarget(const QtPainterTarget& other);
    ~QtPainterTarget() override;

    // Painter coordinates = origin + nScale * logical coordinates; nScale from 1 to 1024. The
    // mapping and the font hold for both ways of drawing.
    void SetMapping(QPoint origin, int nScale);
    QPoint Origin() const { return m_exact.Origin(); }
    int Scale() const { return m_exact.Scale(); }
    // The text font: a family and a height in logical pixels. The default is "宋体" of
    // 9 points, 12 pixels at 96 dots per inch; fontconfig finds a CJK font for it.
    void SetFont(const QString& family, int nPixelHeight);
    // The font as the painter gets it at the current scale, antialiased when drawing smooth.
    QFont Font() const { return m_pDrawing->Font(); }

    // Smooth drawing: antialiased vector paths rather than GDI's exact pixels.
    void SetSmooth(bool bSmooth);
    bool IsSmooth() const { return m_pDrawing == &m_smooth; }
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
    void Text(const DrawState& st, int x, int y, const CString& text) override;
    void FillSolid(const RECT& rc, COLORREF cr) override;
    void FillRect(const RECT& rc, const LOGBRUSH& brush) override;
    void FrameRect(const RECT& rc, const LOGBRUSH& brush) override;
    void FocusRect(const RECT& rc) override;
    SIZE TextExtent(const CString& text) override;
    // The batch holds for the smooth drawing too.
    void BeginBatch() override;
    void EndBatch() override;

private:
    QPainter* m_pPainter;
    QtExactTarget m_exact;
    QtSmoothTarget m_smooth;
    // The drawing that the calls go to: m_exact, or m_smooth when drawing smooth.
    QtTargetBase* m_pDrawing = &m_exact;
    // The batches open on m_smooth.
    int m_nSmoothBatch = 0;
};

} // namespace pelmora
