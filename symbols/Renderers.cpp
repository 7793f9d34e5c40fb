#include "symbols/Renderers.h"

namespace pelmora::figure {

namespace {

// The renderer with the thread's transient objects when they are to be had, else with pens
// and brushes made for it.
template <class Render> int WithTools(CDC* pDC, const Render& render) {
    TransientObjects objects(pDC);
    if (objects.IsActive()) {
        render::TransientTools tools(objects);
        return render(tools);
    }
    render::MadeTools tools(pDC);
    return render(tools);
}

} // namespace

int DrawLine(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
             CRotation* pRotation) {
    return WithTools(pDC, [&](auto& tools) {
        return render::Line(pRecord, pDC, tools, ptPos, crColor, pRotation);
    });
}

int DrawRectangle(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                  CRotation* pRotation) {
    return WithTools(pDC, [&](auto& tools) {
        return render::Rectangle(pRecord, pDC, tools, ptPos, crColor, pRotation);
    });
}

int DrawArc(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
            CRotation* pRotation) {
    return WithTools(pDC, [&](auto& tools) {
        return render::Arc(pRecord, pDC, tools, ptPos, crColor, pRotation);
    });
}

int DrawPolygon(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                CRotation* pRotation) {
    return WithTools(pDC, [&](auto& tools) {
        return render::Polygon(pRecord, pDC, tools, ptPos, crColor, pRotation);
    });
}

} // namespace pelmora::figure
