// Where a device context's drawing goes: the state a target gets with each call, the target
// interface, the target that draws nothing, and the batch that brackets many calls.
#pragma once

#include "platform/GdiTypes.h"
#include "platform/Rect.h"
#include "platform/String.h"

class CDC;

namespace pelmora {

// The GDI state in force for one drawing call, as a target sees it.
struct DrawState {
    LOGPEN pen;
    LOGBRUSH brush;
    COLORREF crText;
    COLORREF crBk;
    int nBkMode;
    UINT nTextAlign;
    int nPolyFillMode = ALTERNATE;
    int nArcDirection = AD_COUNTERCLOCKWISE;
};

// Where a CDC's drawing goes. Coordinates are device pixels; every call gets the state in
// force. Raster targets keep GDI's geometry: right and bottom edges excluded, a line's last
// pixel left out, arcs counterclockwise from the start radial to the end radial.
class DeviceTarget {
public:
    virtual ~DeviceTarget() = default;
    virtual void Line(const DrawState& st, POINT from, POINT to) = 0;
    virtual void Rectangle(const DrawState& st, const RECT& rc) = 0;
    virtual void Ellipse(const DrawState& st, const RECT& rc) = 0;
    virtual void Polygon(const DrawState& st, const POINT* pts, int nCount) = 0;
    // An open path through the points, drawn with the pen only. By default, one Line per
    // segment; a raster target draws it as one path, so that a dash pattern runs on.
    virtual void Polyline(const DrawState& st, const POINT* pts, int nCount);
    virtual void Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) = 0;
    virtual void Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) = 0;
    // The arc closed by the straight line between its ends, and filled. By default nothing.
    virtual void Chord(const DrawState& st, const RECT& rc, POINT start, POINT end);
    // A GBK text placed at (x, y) by the state's text alignment.
    virtual void Text(const DrawState& st, int x, int y, const CString& text) = 0;
    // Fills the rectangle with the colour (FillSolidRect), or with the brush (FillRect).
    virtual void FillSolid(const RECT& rc, COLORREF cr) = 0;
    virtual void FillRect(const RECT& rc, const LOGBRUSH& brush) = 0;
    // A one-pixel frame along the inside of the rectangle, in the brush.
    virtual void FrameRect(const RECT& rc, const LOGBRUSH& brush) = 0;
    // The dotted focus rectangle (drawn by inverting pixels on a raster target).
    virtual void FocusRect(const RECT& rc) = 0;
    // The width and height of the GBK text in the target's font.
    virtual SIZE TextExtent(const CString& text);
    // Many calls from one caller (a figure being drawn) may come between BeginBatch and
    // EndBatch, so that a target can keep its own set-up from one call to the next and put its
    // device back only at the end. Pairs nest. By default nothing.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
};

// A target that draws nothing.
class NullTarget final : public DeviceTarget {
public:
    void Line(const DrawState&, POINT, POINT) override {}
    void Rectangle(const DrawState&, const RECT&) override {}
    void Ellipse(const DrawState&, const RECT&) override {}
    void Polygon(const DrawState&, const POINT*, int) override {}
    void Arc(const DrawState&, const RECT&, POINT, POINT) override {}
    void Pie(const DrawState&, const RECT&, POINT, POINT) override {}
    void Text(const DrawState&, int, int, const CString&) override {}
    void FillSolid(const RECT&, COLORREF) override {}
    void FillRect(const RECT&, const LOGBRUSH&) override {}
    void FrameRect(const RECT&, const LOGBRUSH&) override {}
    void FocusRect(const RECT&) override {}
};

// Brackets the calls made on a context while it lives with the target's BeginBatch and
// EndBatch, also when an exception leaves them. The target in place at the start gets both.
class DrawBatch {
public:
    // Defined in platform/Gdi.h, after CDC.
    explicit DrawBatch(CDC* pDC);
    ~DrawBatch() {
        if (m_pTarget)
            m_pTarget->EndBatch();
    }
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

private:
    DeviceTarget* m_pTarget;
};

} // namespace pelmora
