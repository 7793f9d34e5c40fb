#include "symbols/Renderers.h"

#include "platform/Exception.h"
#include "symbols/Figure.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>

namespace pelmora::figure {

namespace {

// Coordinates come from streams that the host may fill with anything; sums wrap around as
// 32-bit device arithmetic does instead of overflowing.
LONG Add(LONG a, LONG b) {
    return LONG(DWORD(a) + DWORD(b));
}

CPoint Map(LONG x, LONG y, const CPoint& ptPos, CRotation* pRotation) {
    CPoint pt = pRotation ? pRotation->Rotate(x, y) : CPoint(x, y);
    return CPoint(Add(pt.x, ptPos.x), Add(pt.y, ptPos.y));
}

// The box moved by the origin, wrapping as ::OffsetRect does, without a call into the framework.
void Offset(CRect& rc, const CPoint& ptPos) {
    rc.left = Add(rc.left, ptPos.x);
    rc.right = Add(rc.right, ptPos.x);
    rc.top = Add(rc.top, ptPos.y);
    rc.bottom = Add(rc.bottom, ptPos.y);
}

// A rotated box keeps its half sizes and moves its centre; every division truncates toward
// zero, so an odd width or height loses one unit.
CRect Recentre(const CRect& rc, CRotation& rotation) {
    const auto cx = LONG((std::int64_t(rc.left) + rc.right) / 2);
    const auto cy = LONG((std::int64_t(rc.top) + rc.bottom) / 2);
    const auto hw = LONG((std::int64_t(rc.right) - rc.left) / 2);
    const auto hh = LONG((std::int64_t(rc.bottom) - rc.top) / 2);
    const CPoint c = rotation.Rotate(cx, cy);
    return CRect(Add(c.x, -hw), Add(c.y, -hh), Add(c.x, hw), Add(c.y, hh));
}

// The pen and brush of one record, selected until it goes out of scope, also when an exception
// leaves the renderer. The GDI layer's transient objects stand in for them when it offers them;
// otherwise they are made, selected, put back and deleted, and their creation may fail.
class RecordTools {
public:
    explicit RecordTools(CDC* pDC) : m_transient(pDC), m_selection(pDC) {}

    // A pen of the style, width and colour; FALSE when it cannot be made.
    BOOL Pen(LONG nStyle, LONG nWidth, COLORREF crColor) {
        if (m_transient.IsActive()) {
            m_transient.Pen(nStyle, nWidth, crColor);
            return TRUE;
        }
        if (!m_pen.emplace().Attach(::CreatePen(nStyle, nWidth, crColor)))
            return FALSE;
        m_selection.Select(*m_pen);
        return TRUE;
    }
    BOOL SolidPen(COLORREF crColor) { return Pen(PS_SOLID, 1, crColor); }
    // Fill mode 1: a solid brush of the colour; 2: the white stock brush; anything else the
    // hollow stock brush. FALSE when it cannot be had.
    BOOL FillBrush(LONG nFill, COLORREF crColor) {
        if (m_transient.IsActive()) {
            if (nFill == 1)
                m_transient.SolidBrush(crColor);
            else
                m_transient.StockBrush(nFill == 2 ? WHITE_BRUSH : NULL_BRUSH);
            return TRUE;
        }
        CBrush& brush = m_brush.emplace();
        const BOOL bMade =
            nFill == 1 ? brush.Attach(::CreateSolidBrush(crColor))
                       : brush.Attach(::GetStockObject(nFill == 2 ? WHITE_BRUSH : NULL_BRUSH));
        if (bMade)
            m_selection.Select(brush);
        return bMade;
    }
    // A solid brush; raises the resource exception when it cannot be made.
    void SolidBrushOrThrow(COLORREF crColor) {
        if (!FillBrush(1, crColor))
            AfxThrowResourceException();
    }

private:
    // Selects a pen and a brush and puts the previous ones back when it goes out of scope.
    // Declared after the objects it selects, so that they are deselected before they are
    // released.
    class Selection {
    public:
        explicit Selection(CDC* pDC) : m_pDC(pDC) {}
        ~Selection() {
            if (m_pOldPen)
                m_pDC->SelectObject(m_pOldPen);
            if (m_pOldBrush)
                m_pDC->SelectObject(m_pOldBrush);
        }
        Selection(const Selection&) = delete;
        Selection& operator=(const Selection&) = delete;

        void Select(CPen& pen) { m_pOldPen = m_pDC->SelectObject(&pen); }
        void Select(CBrush& brush) { m_pOldBrush = m_pDC->SelectObject(&brush); }

    private:
        CDC* m_pDC;
        CPen* m_pOldPen = nullptr;
        CBrush* m_pOldBrush = nullptr;
    };

    pelmora::TransientObjects m_transient;
    // Made only on the ordinary way.
    std::optional<CPen> m_pen;
    std::optional<CBrush> m_brush;
    Selection m_selection;
};

} // namespace

int DrawLine(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
             CRotation* pRotation) {
    RecordTools tools(pDC);
    if (!tools.Pen(pRecord[1], pRecord[2], crColor))
        return 0;
    const CPoint p1 = Map(pRecord[3], pRecord[4], ptPos, pRotation);
    const CPoint p2 = Map(pRecord[5], pRecord[6], ptPos, pRotation);
    pDC->MoveTo(p1);
    pDC->LineTo(p2);
    return 28;
}

int DrawRectangle(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                  CRotation* pRotation) {
    RecordTools tools(pDC);
    if (!tools.FillBrush(pRecord[1], crColor))
        return 0;
    if (!tools.SolidPen(crColor))
        return 0;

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
    return 24;
}

int DrawArc(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
            CRotation* pRotation) {
    RecordTools tools(pDC);
    if (!tools.SolidPen(crColor))
        return 0;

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
        tools.SolidBrushOrThrow(crColor);
        pDC->Pie(rc.left, rc.top, rc.right, rc.bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
    } else {
        pDC->Arc(rc.left, rc.top, rc.right, rc.bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
    }
    return 40;
}

int DrawPolygon(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                CRotation* pRotation) {
    RecordTools tools(pDC);
    if (!tools.SolidPen(crColor))
        return 0;
    if (!tools.FillBrush(pRecord[1], crColor))
        return 0;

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
        pPoints[i] = Map(pCoords[2 * i], pCoords[2 * i + 1], ptPos, pRotation);
    pDC->Polygon(pPoints, n);
    points.reset();
    return int(12 + 8 * std::int64_t(n));
}

} // namespace pelmora::figure
