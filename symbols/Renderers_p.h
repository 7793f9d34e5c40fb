// The renderers of a figure's drawing records. Each makes its own pen and, where the record
// needs one, its own brush, draws the record with one call, puts back the pen and brush that
// were selected before and releases what it made.
#pragma once

#include "platform/Exception.h"
#include "platform/Gdi.h"
#include "platform/GdiObjects_p.h"
#include "symbols/Figure.h"
#include "symbols/Rotation_p.h"

#include <cstdint>
#include <memory>
#include <new>

namespace pelmora::figure {

// Every renderer reads the record in place from its opcode word; the caller has checked
// that the whole record lies inside the stream. A figure-local point becomes the device
// point pRotation->Rotate(point) + ptPos, or point + ptPos when pRotation is null. The
// result is whether the record was drawn: false when a pen or brush could not be made, in
// which case nothing was drawn and the selection of the device context never changed.

// LINE: a pen of the record's style and width; the current position ends on the second point.
bool DrawLine(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
              CRotation* pRotation);
// RECTANGLE and CYCLE. A rotated rectangle becomes a four-corner polygon; a rotated ellipse
// keeps its axes and size and only its centre moves.
bool DrawRectangle(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                   CRotation* pRotation);
// ARC: the arc alone for pie flag 0, else a pie filled in the colour. A pie's brush that
// cannot be made raises the resource exception.
bool DrawArc(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
             CRotation* pRotation);
// POLYGON of n points (a negative n draws none). A point buffer that cannot be allocated
// raises the memory exception.
bool DrawPolygon(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                 CRotation* pRotation);
// The record of a drawing kind (the opcode) with a pen and brush made for it, whether or not the
// thread's transient objects are to be had: for a walk that does without them.
template <LONG kOpcode>
bool DrawMade(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
              CRotation* pRotation);

// The same renderers for a walk of many records, inline, with the thread's transient objects
// found once for the whole walk; each takes its pen and brush from the tools it is given. The
// functions above are these with objects of their own.
namespace render {

// Coordinates come from streams that the host may fill with anything; sums wrap around as
// 32-bit device arithmetic does instead of overflowing.
using pelmora::detail::WrapAdd;

inline CPoint Map(LONG x, LONG y, const CPoint& ptPos, CRotation* pRotation) {
    CPoint pt = pRotation ? pRotation->Rotate(x, y) : CPoint(x, y);
    return CPoint(WrapAdd(pt.x, ptPos.x), WrapAdd(pt.y, ptPos.y));
}
// Map of the point whose x and y are the two words at pXY, as a record holds its points.
inline CPoint MapAt(const LONG* pXY, const CPoint& ptPos, CRotation* pRotation) {
    if (pRotation)
        return pRotation->RotateMoved(pXY, ptPos);
    return CPoint(WrapAdd(pXY[0], ptPos.x), WrapAdd(pXY[1], ptPos.y));
}

// The box moved by the origin, wrapping as ::OffsetRect does, without a call into the framework.
inline void Offset(CRect& rc, const CPoint& ptPos) {
    rc.left = WrapAdd(rc.left, ptPos.x);
    rc.right = WrapAdd(rc.right, ptPos.x);
    rc.top = WrapAdd(rc.top, ptPos.y);
    rc.bottom = WrapAdd(rc.bottom, ptPos.y);
}

// A rotated box keeps its half sizes and moves its centre; every division truncates toward
// zero, so an odd width or height loses one unit.
inline CRect Recentre(const CRect& rc, CRotation& rotation) {
    const auto cx = LONG((std::int64_t(rc.left) + rc.right) / 2);
    const auto cy = LONG((std::int64_t(rc.top) + rc.bottom) / 2);
    const auto hw = LONG((std::int64_t(rc.right) - rc.left) / 2);
    const auto hh = LONG((std::int64_t(rc.bottom) - rc.top) / 2);
    const CPoint c = rotation.Rotate(cx, cy);
    return CRect(WrapAdd(c.x, -hw), WrapAdd(c.y, -hh), WrapAdd(c.x, hw), WrapAdd(c.y, hh));
}

// The walk's transient objects standing in for the pen and brush of one record; the record's
// objects stop counting and its brush is put back when it goes out of scope, also when an
// exception leaves the renderer. The pen is put back when the walk ends: every record selects one.
class TransientTools {
public:
    explicit TransientTools(TransientObjects& objects) : m_objects(objects) {}
    // A record that selected no brush (a line, an arc that is no pie) has nothing to put back,
    // which the compiler sees.
    ~TransientTools() {
        if (m_bBrush)
            m_objects.EndCall();
    }
    TransientTools(const TransientTools&) = delete;
    TransientTools& operator=(const TransientTools&) = delete;

    BOOL Pen(LONG nStyle, LONG nWidth, COLORREF crColor) {
        m_objects.Pen(nStyle, nWidth, crColor);
        return TRUE;
    }
    BOOL FillBrush(LONG nFill, COLORREF crColor) {
        m_bBrush = true;
        if (nFill == 1)
            m_objects.SolidBrush(crColor);
        else
            m_objects.StockBrush(nFill == 2 ? WHITE_BRUSH : NULL_BRUSH);
        return TRUE;
    }

private:
    TransientObjects& m_objects;
    bool m_bBrush = false;
};

// A renderer's tools, of either kind (these, or the ordinary way's, which make the objects):
// Pen, a pen of the style, width and colour; FillBrush, for fill mode 1 a solid brush of the
// colour, 2 the white stock brush, anything else the hollow stock brush; FALSE when it cannot
// be had. A solid brush that cannot be had raises the resource exception.
template <class Tools> [[gnu::always_inline]] inline BOOL SolidPen(Tools& tools, COLORREF crColor) {
    return tools.Pen(PS_SOLID, 1, crColor);
}
template <class Tools>
[[gnu::always_inline]] inline void SolidBrushOrThrow(Tools& tools, COLORREF crColor) {
    if (!tools.FillBrush(1, crColor))
        AfxThrowResourceException();
}

template <class Tools>
[[gnu::always_inline]] inline bool Line(const LONG* pRecord, CDC* pDC, Tools& tools,
                                        const CPoint& ptPos, COLORREF crColor,
                                        CRotation* pRotation) {
    if (!tools.Pen(pRecord[1], pRecord[2], crColor))
        return false;
    const CPoint p1 = MapAt(pRecord + 3, ptPos, pRotation);
    const CPoint p2 = MapAt(pRecord + 5, ptPos, pRotation);
    pDC->MoveTo(p1);
    pDC->LineTo(p2);
    return true;
}

// RECTANGLE and CYCLE, told apart by the record's opcode.
template <class Tools>
[[gnu::always_inline]] inline bool Rectangle(const LONG* pRecord, CDC* pDC, Tools& tools,
                                             const CPoint& ptPos, COLORREF crColor,
                                             CRotation* pRotation) {
    if (!tools.FillBrush(pRecord[1], crColor))
        return false;
    if (!SolidPen(tools, crColor))
        return false;

    CRect rc(pRecord[2], pRecord[3], pRecord[4], pRecord[5]);
    if (pRecord[0] == kRectangle) {
        if (pRotation) {
            const POINT corners[4] = {Map(rc.left, rc.top, ptPos, pRotation),
                                      Map(rc.right, rc.top, ptPos, pRotation),
                                      Map(rc.right, rc.bottom, ptPos, pRotation),
                                      Map(rc.left, rc.bottom, ptPos, pRotation)};
            pDC->Polygon(corners, 4);
        } else {
            Offset(rc, ptPos);
            pDC->Rectangle(rc.left, rc.top, rc.right, rc.bottom);
        }
    } else {
        if (pRotation)
            rc = Recentre(rc, *pRotation);
        Offset(rc, ptPos);
        rc.NormalizeRect();
        pDC->Ellipse(rc.left, rc.top, rc.right, rc.bottom);
    }
    return true;
}

template <class Tools>
[[gnu::always_inline]] inline bool Arc(const LONG* pRecord, CDC* pDC, Tools& tools,
                                       const CPoint& ptPos, COLORREF crColor,
                                       CRotation* pRotation) {
    if (!SolidPen(tools, crColor))
        return false;

    CRect rc(pRecord[2], pRecord[3], pRecord[4], pRecord[5]);
    CPoint ptStart(pRecord[6], pRecord[7]);
    CPoint ptEnd(pRecord[8], pRecord[9]);
    if (pRotation) {
        rc = Recentre(rc, *pRotation);
        ptStart = pRotation->Rotate(ptStart.x, ptStart.y);
        ptEnd = pRotation->Rotate(ptEnd.x, ptEnd.y);
    }
    // The box goes to the device as given, corners in the record's order.
    Offset(rc, ptPos);
    ptStart = Map(ptStart.x, ptStart.y, ptPos, nullptr);
    ptEnd = Map(ptEnd.x, ptEnd.y, ptPos, nullptr);

    if (pRecord[1] != 0) {
        SolidBrushOrThrow(tools, crColor);
        pDC->Pie(rc.left, rc.top, rc.right, rc.bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
    } else {
        pDC->Arc(rc.left, rc.top, rc.right, rc.bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
    }
    return true;
}

template <class Tools>
[[gnu::always_inline]] inline bool Polygon(const LONG* pRecord, CDC* pDC, Tools& tools,
                                           const CPoint& ptPos, COLORREF crColor,
                                           CRotation* pRotation) {
    if (!SolidPen(tools, crColor))
        return false;
    if (!tools.FillBrush(pRecord[1], crColor))
        return false;

    const int n = pRecord[2] > 0 ? pRecord[2] : 0;
    // The points of a usual polygon fit on the stack; a longer one gets a buffer of its own.
    constexpr int kOnStack = 64;
    POINT onStack[kOnStack];
    std::unique_ptr<POINT[]> points;
    POINT* pPoints = onStack;
    if (n > kOnStack) {
        try {
            points.reset(new POINT[size_t(n)]);
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
        pPoints = points.get();
    }
    const LONG* pCoords = pRecord + 3;
    for (size_t i = 0; i < size_t(n); ++i)
        pPoints[i] = MapAt(pCoords + 2 * i, ptPos, pRotation);
    pDC->Polygon(pPoints, n);
    points.reset();
    return true;
}

// The kinds of drawing record, which have a renderer: all that a symbol file holds. The
// colour-group separator and the end marker have none; the walk handles them itself.
consteval bool IsDrawn(LONG nOpcode) {
    return nOpcode == kLine || nOpcode == kRectangle || nOpcode == kCycle || nOpcode == kArc ||
           nOpcode == kPolygon;
}
consteval bool EveryKeywordIsDrawn() {
    for (const RecordKind& kind : kRecordKinds)
        if (IsDrawn(kind.nOpcode) != (kind.lpszKeyword != nullptr))
            return false;
    return true;
}
static_assert(EveryKeywordIsDrawn());

// The renderer of each kind of drawing record in the record table, by its opcode: the walk of
// every Draw and the renderers above draw through it.
template <LONG kOpcode, class Tools>
[[gnu::always_inline]] inline bool Render(const LONG* pRecord, CDC* pDC, Tools& tools,
                                          const CPoint& ptPos, COLORREF crColor,
                                          CRotation* pRotation) {
    static_assert(IsDrawn(kOpcode), "a kind of record without a renderer");
    if constexpr (kOpcode == kLine)
        return Line(pRecord, pDC, tools, ptPos, crColor, pRotation);
    else if constexpr (kOpcode == kRectangle || kOpcode == kCycle)
        return Rectangle(pRecord, pDC, tools, ptPos, crColor, pRotation);
    else if constexpr (kOpcode == kArc)
        return Arc(pRecord, pDC, tools, ptPos, crColor, pRotation);
    else
        return Polygon(pRecord, pDC, tools, ptPos, crColor, pRotation);
}

} // namespace render

} // namespace pelmora::figure
