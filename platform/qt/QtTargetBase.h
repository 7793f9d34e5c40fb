// What the Qt device targets share: the painter they draw on, the mapping from logical to
// painter coordinates, the text font, text, and the axis-aligned fills and frames, which come
// out the same whether the shapes are drawn exact or smooth.
//
// Logical coordinates (those of the CDC) become painter coordinates as origin + scale * p,
// like a zooming viewport: pen widths and the text font scale too, a pen of width 0 stays
// one pixel wide.
#pragma once

#include "platform/Gdi.h"
#include "platform/GdiRaster.h"

#include <QFont>
#include <QPoint>

#include <cstdint>
#include <vector>

class QPainter;

namespace pelmora {

class QtTargetBase : public DeviceTarget {
public:
    // Draws on the painter, which the caller keeps active while the target draws.
    explicit QtTargetBase(QPainter* pPainter);

    // Painter coordinates = origin + nScale * logical coordinates; nScale from 1 to 1024.
    void SetMapping(QPoint origin, int nScale);
    QPoint Origin() const { return m_origin; }
    int Scale() const { return m_nScale; }

    // The text font: a family and a height in logical pixels. The default is "宋体" of
    // 9 points, 12 pixels at 96 dots per inch; fontconfig finds a CJK font for it.
    void SetFont(const QString& family, int nPixelHeight);
    // The font as the painter gets it at the current scale.
    QFont Font() const;

    void Text(const DrawState& st, int x, int y, const CString& text) override;
    void FillSolid(const RECT& rc, COLORREF cr) override;
    void FillRect(const RECT& rc, const LOGBRUSH& brush) override;
    void FrameRect(const RECT& rc, const LOGBRUSH& brush) override;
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
    // DirectSurface() and Clip(), those of the batch in one.
    Surface DrawSurface() const {
        if (m_nBatch == 0)
            return DirectSurface();
        LookUpBatch();
        return m_batchSurface;
    }
    RECT DrawClip() const {
        if (m_nBatch == 0)
            return Clip();
        LookUpBatch();
        return m_rcBatchClip;
    }

    // Whether text is antialiased.
    virtual bool IsSmoothText() const = 0;
    // The painter's visible area in its own coordinates.
    RECT Clip() const;
    // Logical coordinates in painter coordinates.
    gdi::Point Map(POINT p) const;
    gdi::Box Map(const RECT& rc) const;
    // Paints the pixels in the colour: straight into the image's rows where the painter draws
    // on an image of 32-bit pixels with nothing but whole pixels between its coordinates and
    // the image's (see Surface), else as rectangles, runs of one extent on consecutive rows as
    // one.
    void Paint(gdi::PixelSet& pixels, COLORREF cr) { Paint(pixels, cr, DrawSurface()); }
    // The same on the surface, which DirectSurface() gave for the painter as it is now.
    void Paint(gdi::PixelSet& pixels, COLORREF cr, const Surface& s);

    QPainter* m_pPainter;
    QPoint m_origin{0, 0};
    int m_nScale = 1;
    QString m_sFamily;
    int m_nFontHeight = 12;
    // The pixels of a fill or frame, kept for the buffer.
    gdi::PixelSet m_pixels{RECT{0, 0, 0, 0}};

private:
    void LookUpBatch() const;

    int m_nBatch = 0;
    mutable bool m_bBatchLookedUp = false;
    mutable Surface m_batchSurface;
    mutable RECT m_rcBatchClip{0, 0, 0, 0};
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
