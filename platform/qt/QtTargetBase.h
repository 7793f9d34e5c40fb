// What the Qt device targets share: the painter they draw on, the mapping from logical to
// painter coordinates, the text font, text, and the axis-aligned fills and frames, which come
// out the same whether the shapes are drawn exact or smooth. The shapes are GDI's exact pixels
// (PixelTarget), painted straight into the painter's image where it can be written so, else
// as rectangles; the smooth target draws its own.
//
// Logical coordinates (those of the CDC) become painter coordinates as origin + scale * p,
// like a zooming viewport: pen widths and the text font scale too, a pen of width 0 stays
// one pixel wide.
#pragma once

#include "platform/GdiRaster.h"
#include "platform/PixelTarget.h"

#include <QFont>
#include <QPoint>

#include <cstdint>
#include <vector>

class QPainter;

namespace pelmora {

class QtTargetBase : public PixelTarget {
public:
    // Draws on the painter, which the caller keeps active while the target draws.
    explicit QtTargetBase(QPainter* pPainter);

    // Painter coordinates = origin + nScale * logical coordinates; nScale from 1 to 1024.
    void SetMapping(QPoint origin, int nScale);
    QPoint Origin() const { return QPoint(m_ptOrigin.x, m_ptOrigin.y); }
    int Scale() const { return m_nScale; }

    // The text font: a family and a height in logical pixels. The default is "宋体" of
    // 9 points, 12 pixels at 96 dots per inch; fontconfig finds a CJK font for it.
    void SetFont(const QString& family, int nPixelHeight);
    // The font as the painter gets it at the current scale.
    QFont Font() const;

    void Text(const DrawState& st, int x, int y, const CString& text) override;
    void FocusRect(const RECT& rc) override;
    SIZE TextExtent(const CString& text) override;
    // In a batch the painter is taken to stay as it is between the calls, which leave it as
    // they found it: its visible area and whether its image can be written straight are
    // looked up once for the batch, when a call first needs them.
    void BeginBatch() override;
    void EndBatch() override;

private:
    void PaintRects(const std::vector<gdi::Run>& runs, COLORREF cr);

    // Rectangles of runs being extended down the rows, kept between calls.
    struct Block {
        int x0, x1, y0, y1;
    };
    std::vector<Block> m_open, m_next;

protected:
    // Where a painted pixel (x, y) lands in the image: the row at pBits + (y * nScale + dy) *
    // nStride, nScale by nScale pixels from column x * nScale + dx. Null pBits when the painter
    // cannot be written past: a device other than an image of 32-bit pixels, a transform other
    // than a whole-pixel translation and scale, clipping, opacity, or a composition mode that
    // does not simply replace the pixels.
    struct Surface {
        std::uint8_t* pBits = nullptr;
        qsizetype nStride = 0;
        int nWidth = 0;
        int nHeight = 0;
        int nScale = 1;
        int dx = 0;
        int dy = 0;
    };
    Surface DirectSurface() const;

    // Whether text is antialiased.
    virtual bool IsSmoothText() const = 0;
    // The painter's visible area in its own coordinates.
    RECT Clip() const;
    // Clip() and DirectSurface(), those of the batch in one; the surface is kept for the
    // call's runs.
    RECT PaintClip() override;
    // Paints the pixels in the colour: straight into the image's rows where the painter draws
    // on an image of 32-bit pixels with nothing but whole pixels between its coordinates and
    // the image's (see Surface), else as rectangles, runs of one extent on consecutive rows as
    // one. Painting runs changes nothing in the painter's state.
    void PaintRuns(gdi::PixelSet& pixels, COLORREF cr) override { Paint(pixels, cr, m_surface); }

    QPainter* m_pPainter;
    QString m_sFamily;
    int m_nFontHeight = 12;

private:
    // Font() as last made, for the family and the size in pixels it was made for.
    mutable QFont m_font;
    mutable bool m_bFont = false;
    mutable int m_nFontPixels = 0;
    mutable QString m_sFontFamily;

private:
    // Paints the pixels as PaintRuns does, on the surface, which DirectSurface() gave for the
    // painter as it is now.
    void Paint(gdi::PixelSet& pixels, COLORREF cr, const Surface& s);
    void LookUpBatch();

    int m_nBatch = 0;
    bool m_bBatchLookedUp = false;
    Surface m_batchSurface;
    RECT m_rcBatchClip{0, 0, 0, 0};
    // The surface of the call being drawn.
    Surface m_surface;
};

// Restores the painter's state when a drawing call is done with it.
class PainterState {
public:
    explicit PainterState(QPainter* p);
    ~PainterState();
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter* m_p;
};

QColor Colour(COLORREF cr);

} // namespace pelmora
