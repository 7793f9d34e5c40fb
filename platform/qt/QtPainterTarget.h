// A device target that draws on a QPainter: a widget, an image, an SVG or a PDF.
//
// By default it keeps GDI's geometry pixel for pixel (see GdiRaster.h) and paints the pixels
// as axis-aligned rectangles, without antialiasing, so a raster picture looks as it did on
// the original platform. Asked to draw smooth, it gives the painter the same geometry as
// antialiased vector paths instead, which suits scaled pictures and vector files.
//
// Logical coordinates (those of the CDC) become painter coordinates as origin + scale * p,
// like a zooming viewport: pen widths and the text font scale too, a pen of width 0 stays
// one pixel wide.
#pragma once

#include "platform/Gdi.h"

#include <QFont>
#include <QPoint>
#include <QRect>

class QPainter;

namespace pelmora {

namespace gdi {
class PixelSet;
}

class QtPainterTarget : public DeviceTarget {
public:
    // Draws on the painter, which the caller keeps active while the target draws.
    explicit QtPainterTarget(QPainter* pPainter);

    // Painter coordinates = origin + nScale * logical coordinates; nScale from 1 to 1024.
    void SetMapping(QPoint origin, int nScale);
    QPoint Origin() const { return m_origin; }
    int Scale() const { return m_nScale; }

    // Smooth drawing: antialiased vector paths rather than GDI's exact pixels.
    void SetSmooth(bool bSmooth) { m_bSmooth = bSmooth; }
    bool IsSmooth() const { return m_bSmooth; }

    // The text font: a family and a height in logical pixels. The default is "宋体" of
    // 9 points, 12 pixels at 96 dots per inch; fontconfig finds a CJK font for it.
    void SetFont(const QString& family, int nPixelHeight);
    // The font as the painter gets it at the current scale.
    QFont Font() const;

    void Line(const DrawState& st, POINT from, POINT to) override;
    void Rectangle(const DrawState& st, const RECT& rc) override;
    void Ellipse(const DrawState& st, const RECT& rc) override;
    void Polygon(const DrawState& st, const POINT* pts, int nCount) override;
    void Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Text(const DrawState& st, int x, int y, const CString& text) override;
    void FillSolid(const RECT& rc, COLORREF cr) override;
    void FillRect(const RECT& rc, const LOGBRUSH& brush) override;
    void FrameRect(const RECT& rc, const LOGBRUSH& brush) override;
    void FocusRect(const RECT& rc) override;
    SIZE TextExtent(const CString& text) override;

private:
    // The painter's visible area in its own coordinates.
    RECT Clip() const;
    void Paint(gdi::PixelSet& pixels, COLORREF cr);

    QPainter* m_pPainter;
    QPoint m_origin{0, 0};
    int m_nScale = 1;
    bool m_bSmooth = false;
    QString m_sFamily;
    int m_nFontHeight = 12;
};

} // namespace pelmora
