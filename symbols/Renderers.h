// The renderers of a figure's drawing records. Each makes its own pen and, where the record
// needs one, its own brush, draws the record with one call, puts back the pen and brush that
// were selected before and releases what it made.
#pragma once

#include "platform/Gdi.h"
#include "symbols/Rotation.h"

namespace pelmora::figure {

// Every renderer reads the record in place from its opcode word; the caller has checked
// that the whole record lies inside the stream. A figure-local point becomes the device
// point pRotation->Rotate(point) + ptPos, or point + ptPos when pRotation is null. The
// result is the record's length in bytes, or 0 when a pen or brush could not be made, in
// which case nothing was drawn and the selection of the device context never changed.

// LINE: a pen of the record's style and width; the current position ends on the second point.
int DrawLine(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
             CRotation* pRotation);
// RECTANGLE and CYCLE. A rotated rectangle becomes a four-corner polygon; a rotated ellipse
// keeps its axes and size and only its centre moves.
int DrawRectangle(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                  CRotation* pRotation);
// ARC: the arc alone for pie flag 0, else a pie filled in the colour. A pie's brush that
// cannot be made raises the resource exception.
int DrawArc(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
            CRotation* pRotation);
// POLYGON of n points (a negative n draws none). A point buffer that cannot be allocated
// raises the memory exception.
int DrawPolygon(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                CRotation* pRotation);

} // namespace pelmora::figure
