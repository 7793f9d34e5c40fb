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

// Draws the records one after another. Every record is checked against the stream's size
// before it is read, because the host may have changed the stream through GetData; the check
// and the drawing share one dispatch on the opcode. The renderers are inlined into the walk,
// unrotated or rotated, with the thread's transient pen and brush, found once for all records,
// or without them when they are not to be had.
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
        // The words the record takes, by the record table as RecordLength counts them: a fixed
        // length fits or not, a point list is measured by WordsOf. The walk ends at the end
        // marker, an unknown opcode, a cut-off record, a negative count or an overlong list.
        // The table's lengths are tested in each branch rather than in one shared step, whose
        // merged length made the unrotated walk measurably slower.
        const auto Fits = [&](long long nWords) { return i + nWords <= nSize; };
        const COLORREF crColor = colors.crCurrent;
        // A record drawn with the walk's transient objects, or the ordinary way.
        const auto Record = [&](const auto& render, const auto& ordinary) {
            if constexpr (kTransient) {
                if (!pelmora::GdiFailureArmed()) [[likely]] {
                    render::TransientTools tools(objects);
                    return render(tools);
                }
                objects.Restore();
            }
            return ordinary();
        };
        // The record's length in words once it is drawn; the walk ends where a renderer
        // answers that it could not draw.
        int nWords = 0;
        // Tests in the order of how often the opcodes come, rather than a jump table: the
        // branches carry the sequence of opcodes, which their predictor learns.
        const LONG nOpcode = pRecord[0];
        if (nOpcode == kLine) [[likely]] {
            if (!Fits(KindOf(kLine).nFixedWords))
                return;
            if (!Record(
                    [&](auto& tools) {
                        return render::Line(pRecord, pDC, tools, ptPos, crColor, pRotation);
                    },
                    [&] { return DrawLine(pRecord, pDC, ptPos, crColor, pRotation); }))
                return;
            nWords = KindOf(kLine).nFixedWords;
        } else if (nOpcode == kCycle || nOpcode == kRectangle) {
            static_assert(KindOf(kRectangle).nFixedWords == KindOf(kCycle).nFixedWords);
            if (!Fits(KindOf(kRectangle).nFixedWords))
                return;
            if (!Record(
                    [&](auto& tools) {
                        return render::Rectangle(pRecord, pDC, tools, ptPos, crColor, pRotation);
                    },
                    [&] { return DrawRectangle(pRecord, pDC, ptPos, crColor, pRotation); }))
                return;
            nWords = KindOf(kRectangle).nFixedWords;
        } else if (nOpcode == kArc) {
            if (!Fits(KindOf(kArc).nFixedWords))
                return;
            if (!Record(
                    [&](auto& tools) {
                        return render::Arc(pRecord, pDC, tools, ptPos, crColor, pRotation);
                    },
                    [&] { return DrawArc(pRecord, pDC, ptPos, crColor, pRotation); }))
                return;
            nWords = KindOf(kArc).nFixedWords;
        } else if (nOpcode == kPolygon) {
            const int nPolygon = WordsOf(KindOf(kPolygon), pRecord, nSize - i);
            if (!nPolygon)
                return;
            if (!Record(
                    [&](auto& tools) {
                        return render::Polygon(pRecord, pDC, tools, ptPos, crColor, pRotation);
                    },
                    [&] { return DrawPolygon(pRecord, pDC, ptPos, crColor, pRotation); }))
                return;
            nWords = nPolygon;
        } else if (nOpcode == kNextColor) {
            colors.Next();
            nWords = KindOf(kNextColor).nFixedWords;
        } else {
            return;
        }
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
