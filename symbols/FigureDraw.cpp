#include "symbols/Figure.h"
#include "symbols/Renderers_p.h"
#include "symbols/Rotation_p.h"
#include "symbols/Turn.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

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

// An opcode as a type, so that a step of the walk is compiled for its kind of record, and the
// row of the record table for it: KindOf's row, found by a search that clang 14 also takes for
// an opcode that is a template's parameter. An opcode outside the table does not compile.
template <LONG kOpcode> using Opcode = std::integral_constant<LONG, kOpcode>;
template <LONG kOpcode>
constexpr const RecordKind& kKind = *std::find_if(std::begin(kRecordKinds), std::end(kRecordKinds),
                                                  [](const RecordKind& kind) {
                                                      return kind.nOpcode == kOpcode;
                                                  });

// Draws the records one after another. Every record is measured by the record table against
// the stream's size before it is read, because the host may have changed the stream through
// GetData. The renderers are inlined into the walk, unrotated or rotated. Whether the records
// are drawn with the thread's transient pen and brush, found once for all records, or with
// pens and brushes made for each is decided once for the walk: a failure armed while it runs
// (by a device target) applies from the next Draw on.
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
        // One drawing record of the kind: the words it takes by the record table, which end
        // the walk when the stream's end cuts it short (or, for a point list, its count is
        // negative or too large), then its renderer with the walk's tools. False ends the walk.
        const auto Draw = [&]<LONG kOpcode>(Opcode<kOpcode>) {
            const int nWords = WordsOf(kKind<kOpcode>, pRecord, nSize - i);
            if (!nWords)
                return false;
            bool bDrawn;
            if constexpr (kTransient) {
                render::TransientTools tools(objects);
                bDrawn = render::Render<kOpcode>(pRecord, pDC, tools, ptPos, crColor, pRotation);
            } else {
                bDrawn = DrawMade<kOpcode>(pRecord, pDC, ptPos, crColor, pRotation);
            }
            i += nWords;
            return bDrawn;
        };
        // Tests in the order of how often the opcodes come, rather than a jump table: the
        // branches carry the sequence of opcodes, which their predictor learns. Ellipses and
        // rectangles share one test and one step and part in their renderer: a test and an
        // inlined renderer of its own for each made the walk of a sheet measurably slower.
        const LONG nOpcode = pRecord[0];
        bool bGoOn;
        if (nOpcode == kLine) [[likely]] {
            bGoOn = Draw(Opcode<kLine>());
        } else if (nOpcode == kCycle || nOpcode == kRectangle) {
            static_assert(KindOf(kCycle).nFixedWords == KindOf(kRectangle).nFixedWords);
            bGoOn = Draw(Opcode<kRectangle>()); // the renderer of both
        } else if (nOpcode == kArc) {
            bGoOn = Draw(Opcode<kArc>());
        } else if (nOpcode == kPolygon) {
            bGoOn = Draw(Opcode<kPolygon>());
        } else if (nOpcode == kNextColor) {
            colors.Next();
            i += KindOf(kNextColor).nFixedWords;
            bGoOn = true;
        } else {
            return; // the end marker or an opcode outside the table
        }
        if (!bGoOn)
            return;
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
