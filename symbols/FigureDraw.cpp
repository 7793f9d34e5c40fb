#include "symbols/Figure.h"
#include "symbols/Renderers_p.h"
#include "symbols/Rotation_p.h"
#include "symbols/Turn.h"

#include <cmath>

namespace {

using namespace pelmora::figure;

// The colours of one walk: a single colour, or an array walked group by group.
struct Colors {
    const COLORREF* pColors; // nullptr for a single colour
    int nColors;
    COLORREF crCurrent;
    int nGroup;

    // A colour-group separator: group g takes entry g while g < nColors, entry 0 when g
    // equals nColors, and keeps the colour beyond that.
    void Next() {
        if (!pColors)
            return;
        ++nGroup;
        if (nGroup < nColors)
            crCurrent = pColors[nGroup];
        else if (nGroup == nColors)
            crCurrent = pColors[0];
    }
};

static_assert(KindOf(kRectangle).nFixedWords == KindOf(kCycle).nFixedWords,
              "rectangles and ellipses share a renderer and a length");

// Draws the records one after another. Every record is measured against the stream's size by
// the record table's length rule before it is read, because the host may have changed the
// stream through GetData. The renderers are inlined into the walk, unrotated or rotated, with
// the thread's transient pen and brush, found once for all records, or with pens and brushes
// made for each record when the transient ones are not to be had.
template <bool kRotated, bool kTransient>
void Walk(CDWordArray& data, CDC* pDC, const CPoint& ptPos, const COLORREF* pColors, int nColors,
          COLORREF crFirst, CRotation* pRotationIn, pelmora::TransientObjects& objects) {
    CRotation* const pRotation = kRotated ? pRotationIn : nullptr;
    Colors colors{pColors, nColors, crFirst, 0};
    int i = 0;
    for (;;) {
        // Fetched again for every record: a device target of the host's could change the
        // stream between two records.
        const int nSize = data.GetSize();
        if (i >= nSize)
            return;
        const LONG* pRecord = reinterpret_cast<const LONG*>(data.GetData()) + i;
        const COLORREF crColor = colors.crCurrent;
        // The record of the kind, drawn by the renderer: its length, or 0 when the stream cuts
        // it short or it could not be drawn, which ends the walk. A failure armed since the
        // walk began takes the ordinary way from then on.
        const auto Draw = [&](const RecordKind& kind, const auto& render) {
            const int nWords = WordsOf(kind, pRecord, nSize - i);
            if (!nWords)
                return 0;
            if constexpr (kTransient) {
                if (!pelmora::GdiFailureArmed()) [[likely]] {
                    render::TransientTools tools(objects);
                    return render(tools) ? nWords : 0;
                }
                objects.Restore();
            }
            return DrawRecord(pRecord, pDC, ptPos, crColor, pRotation) ? nWords : 0;
        };
        // Tests in the order of how often the opcodes come, rather than a jump table: the
        // branches carry the sequence of opcodes, which their predictor learns.
        const LONG nOpcode = pRecord[0];
        int nWords;
        if (nOpcode == kLine) [[likely]]
            nWords = Draw(KindOf(kLine), [&](auto& tools) {
                return render::Line(pRecord, pDC, tools, ptPos, crColor, pRotation);
            });
        else if (nOpcode == kCycle || nOpcode == kRectangle)
            nWords = Draw(KindOf(kRectangle), [&](auto& tools) {
                return render::Rectangle(pRecord, pDC, tools, ptPos, crColor, pRotation);
            });
        else if (nOpcode == kArc)
            nWords = Draw(KindOf(kArc), [&](auto& tools) {
                return render::Arc(pRecord, pDC, tools, ptPos, crColor, pRotation);
            });
        else if (nOpcode == kPolygon)
            nWords = Draw(KindOf(kPolygon), [&](auto& tools) {
                return render::Polygon(pRecord, pDC, tools, ptPos, crColor, pRotation);
            });
        else if (nOpcode == kNextColor) {
            colors.Next();
            nWords = KindOf(kNextColor).nFixedWords;
        } else
            return;
        if (!nWords)
            return;
        i += nWords;
    }
}

// The colours come as scalars rather than as one structure on the stack, which would be stored
// field by field and read back whole.
void DrawAt(CDWordArray& data, CDC* pDC, const CPoint& ptPos, const COLORREF* pColors, int nColors,
            COLORREF crFirst, double dAngle) {
    // The records of one figure come to the target as one batch.
    pelmora::DrawBatch batch(pDC);
    pelmora::TransientObjects objects(pDC);
    if (!Rotates(dAngle)) {
        if (objects.IsActive())
            Walk<false, true>(data, pDC, ptPos, pColors, nColors, crFirst, nullptr, objects);
        else
            Walk<false, false>(data, pDC, ptPos, pColors, nColors, crFirst, nullptr, objects);
        return;
    }
    CRotation rotation;
    rotation.SetAngle(dAngle);
    if (objects.IsActive())
        Walk<true, true>(data, pDC, ptPos, pColors, nColors, crFirst, &rotation, objects);
    else
        Walk<true, false>(data, pDC, ptPos, pColors, nColors, crFirst, &rotation, objects);
}

} // namespace

void CFigure::Draw(CDC* pDC, CPoint& ptPos, COLORREF* pColors, int nColors, int nTurn) {
    // Turn 2 comes back to where it started but still takes the rotated paths.
    DrawAt(m_data, pDC, ptPos, pColors, nColors, pColors[0], TurnAngle(nTurn));
}

void CFigure::Draw(CDC* pDC, CPoint& ptPos, COLORREF* pColors, int nColors, double dAngle) {
    DrawAt(m_data, pDC, ptPos, pColors, nColors, pColors[0], dAngle);
}

void CFigure::Draw(CDC* pDC, CPoint& ptPos, COLORREF crColor, double dAngle) {
    DrawAt(m_data, pDC, ptPos, nullptr, 0, crColor, dAngle);
}
