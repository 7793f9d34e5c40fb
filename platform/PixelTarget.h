// A device target that draws GDI's exact pixels (see GdiRaster.h) on a device that only paints
// runs of pixels: it maps each call's logical coordinates to device pixels, works out the
// pixels the call covers, and has its subclass paint them in a colour. A subclass says where
// the runs go and how far the device reaches; the text and the focus rectangle are its own.
#pragma once

#include "platform/Gdi.h"
#include "platform/GdiRaster.h"

#include <vector>

namespace pelmora {

class PixelTarget : public DeviceTarget {
public:
    void Line(const DrawState& st, POINT from, POINT to) override;
    void Rectangle(const DrawState& st, const RECT& rc) override;
    void Ellipse(const DrawState& st, const RECT& rc) override;
    void Polygon(const DrawState& st, const POINT* pts, int nCount) override;
    void Polyline(const DrawState& st, const POINT* pts, int nCount) override;
    void Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void Chord(const DrawState& st, const RECT& rc, POINT start, POINT end) override;
    void FillSolid(const RECT& rc, COLORREF cr) override;
    void FillRect(const RECT& rc, const LOGBRUSH& brush) override;
    // The frame is as many device pixels wide as one logical pixel.
    void FrameRect(const RECT& rc, const LOGBRUSH& brush) override;

protected:
    // Device pixels = origin + nScale * logical coordinates, like a zooming viewport: pen widths
    // and dash lengths scale too. nScale from 1 to 1024; by default the identity.
    void SetMapping(POINT origin, int nScale);
    gdi::Point Map(POINT p) const;
    gdi::Box Map(const RECT& rc) const;

    // The device's area that a call may paint, in device pixels. Every call that paints asks it
    // first, and the runs of that call come before the next call asks again, so that a device
    // can look up what it paints on together with its clip.
    virtual RECT PaintClip() = 0;
    // Paints the pixels, which lie inside the clip, in the colour.
    virtual void PaintRuns(gdi::PixelSet& pixels, COLORREF cr) = 0;

    POINT m_ptOrigin{0, 0};
    int m_nScale = 1;
    // The pixels of a fill, frame or focus rectangle, kept for the buffer.
    gdi::PixelSet m_set{RECT{0, 0, 0, 0}};

private:
    // gdi::StyleOf(st, m_nScale), worked out again only when what it depends on changes.
    const gdi::Style& StyleFor(const DrawState& st);
    // The points in device pixels, in a buffer kept between calls.
    const gdi::Point* Mapped(const POINT* pts, int nCount);
    // Paints m_shape: the fill, a dashed pen's gaps, the outline, the late gaps.
    void PaintShape(const DrawState& st);

    // The shape of the current call and its points, kept for their buffers.
    gdi::Shape m_shape;
    std::vector<gdi::Point> m_points;
    gdi::Style m_style;
    bool m_bStyle = false;
    DrawState m_styleState{};
    int m_nStyleScale = 0;
};

} // namespace pelmora
