#include "symbols/Renderers.h"

namespace pelmora::figure {

int DrawLine(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
             CRotation* pRotation) {
    TransientObjects objects(pDC);
    return render::Record(
        [=](auto& tools) { return render::Line(pRecord, pDC, tools, ptPos, crColor, pRotation); },
        objects, pDC);
}

int DrawRectangle(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                  CRotation* pRotation) {
    TransientObjects objects(pDC);
    return render::Record(
        [=](auto& tools) {
            return render::Rectangle(pRecord, pDC, tools, ptPos, crColor, pRotation);
        },
        objects, pDC);
}

int DrawArc(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
            CRotation* pRotation) {
    TransientObjects objects(pDC);
    return render::Record(
        [=](auto& tools) { return render::Arc(pRecord, pDC, tools, ptPos, crColor, pRotation); },
        objects, pDC);
}

int DrawPolygon(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                CRotation* pRotation) {
    TransientObjects objects(pDC);
    return render::Record(
        [=](auto& tools) {
            return render::Polygon(pRecord, pDC, tools, ptPos, crColor, pRotation);
        },
        objects, pDC);
}

} // namespace pelmora::figure
