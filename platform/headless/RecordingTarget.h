// A device target that records every drawing call with its arguments and the GDI state in
// force, for tests of the renderers and of painting code.
#pragma once

#include "platform/Gdi.h"

#include <string>
#include <vector>

namespace pelmora {

struct DrawCall {
    enum Kind {
        Line,
        Rectangle,
        Ellipse,
        Polygon,
        Arc,
        Pie,
        Text,
        FillSolid,
        FillRect,
        FrameRect,
        FocusRect
    };
    Kind kind;
    // Line: x1 y1 x2 y2. Rectangle, Ellipse, fills, frames: left top right bottom. Arc, Pie:
    // left top right bottom xStart yStart xEnd yEnd. Polygon: x0 y0 x1 y1 ... Text: x y.
    std::vector<int> args;
    CString text;    // Text: the GBK text
    COLORREF crFill; // FillSolid: the colour; FillRect, FrameRect: the brush's colour
    DrawState state; // pen, brush, colours and modes in force (calls through the DC)
};

class RecordingTarget : public DeviceTarget {
public:
    const std::vector<DrawCall>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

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

private:
    void Add(DrawCall::Kind kind, std::vector<int> args, const DrawState& st, COLORREF crFill = 0,
             CString text = {});
    std::vector<DrawCall> m_calls;
};

// One call as text, e.g. "Rectangle(0,0,10,10) pen 0/1/#0000FF brush #0000FF", for
// readable test failures.
std::string Describe(const DrawCall& call);

} // namespace pelmora
