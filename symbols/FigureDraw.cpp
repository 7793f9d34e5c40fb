#include "symbols/Figure.h"
#include "symbols/Renderers_p.h"
#include "symbols/Rotation_p.h"
#include "symbols/Turn.h"

#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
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

// The bracket of DrawBatch around one figure's calls, without the calls that cannot do
// anything: a figure takes only a few calls, and two more calls of a target's BeginBatch and
// EndBatch cost as much as drawing a record when they are DeviceTarget's own, which do nothing.
// Those are recognised by the address that the process's dynamic linker gives them, which is
// where the vtables of a host's targets point when the host exports its copy, as a host linked
// with the framework does; a target whose slot holds anything else, an override or a copy
// of the default that is not the process's, is called as before.
class FigureBatch {
public:
    explicit FigureBatch(CDC* pDC) : m_pTarget(pDC ? pDC->GetTarget() : nullptr) {
        if (m_pTarget && !Holds(c_defaults.nBegin, c_defaults.pBegin))
            m_pTarget->BeginBatch();
    }
    ~FigureBatch() {
        if (m_pTarget && !Holds(c_defaults.nEnd, c_defaults.pEnd))
            m_pTarget->EndBatch();
    }
    FigureBatch(const FigureBatch&) = delete;
    FigureBatch& operator=(const FigureBatch&) = delete;

private:
    // Where the vtable holds each of the two (its byte offset, -1 when unknown) and what the
    // default one is (nullptr when the process has none by that name).
    struct Defaults {
        std::ptrdiff_t nBegin, nEnd;
        const void* pBegin;
        const void* pEnd;
    };
    // By the Itanium C++ ABI of x86: a pointer to a virtual member function holds one plus its
    // slot's byte offset in the vtable, which is odd; anything else is not taken for one.
    template <class Pmf> static std::ptrdiff_t OffsetOf(Pmf pmf) {
        struct Rep {
            std::ptrdiff_t nPtr, nAdj;
        };
        static_assert(sizeof(Pmf) == sizeof(Rep));
        const auto rep = std::bit_cast<Rep>(pmf);
        return (rep.nPtr & 1) && rep.nAdj == 0 ? rep.nPtr - 1 : -1;
    }
    static Defaults Find() {
        Defaults d{OffsetOf(&pelmora::DeviceTarget::BeginBatch),
                   OffsetOf(&pelmora::DeviceTarget::EndBatch),
                   dlsym(RTLD_DEFAULT, "_ZN7pelmora12DeviceTarget10BeginBatchEv"),
                   dlsym(RTLD_DEFAULT, "_ZN7pelmora12DeviceTarget8EndBatchEv")};
        return d;
    }
    // Whether the target's vtable holds the default at the offset; never when either is
    // unknown.
    bool Holds(std::ptrdiff_t nOffset, const void* pDefault) const {
        if (nOffset < 0 || !pDefault)
            return false;
        const char* pVtable;
        std::memcpy(&pVtable, static_cast<const void*>(m_pTarget), sizeof pVtable);
        const void* pFunction;
        std::memcpy(&pFunction, pVtable + nOffset, sizeof pFunction);
        return pFunction == pDefault;
    }

    static inline const Defaults c_defaults = Find();
    pelmora::DeviceTarget* m_pTarget;
};

// One figure, unrotated or rotated by the angle, each way a function of its own, so that the
// caller's test of the angle (of the turn number, for the turn-number Draw) decides which.
// The colours come as scalars rather than as one structure on the stack, which would be
// stored field by field and read back whole.
template <bool kRotated>
[[gnu::noinline]] void DrawAt(CDWordArray& data, CDC* pDC, const CPoint& ptPos,
                              const COLORREF* pColors, int nColors, COLORREF crFirst,
                              double dAngle) {
    // The records of one figure come to the target as one batch.
    FigureBatch batch(pDC);
    pelmora::TransientObjects objects(pDC);
    if constexpr (!kRotated) {
        if (objects.IsActive())
            Walk<false, true>(data, pDC, ptPos, pColors, nColors, crFirst, nullptr, objects);
        else
            Walk<false, false>(data, pDC, ptPos, pColors, nColors, crFirst, nullptr, objects);
    } else {
        CRotation rotation;
        rotation.SetAngle(dAngle);
        if (objects.IsActive())
            Walk<true, true>(data, pDC, ptPos, pColors, nColors, crFirst, &rotation, objects);
        else
            Walk<true, false>(data, pDC, ptPos, pColors, nColors, crFirst, &rotation, objects);
    }
}

inline void DrawAt(CDWordArray& data, CDC* pDC, const CPoint& ptPos, const COLORREF* pColors,
                   int nColors, COLORREF crFirst, double dAngle) {
    if (Rotates(dAngle))
        DrawAt<true>(data, pDC, ptPos, pColors, nColors, crFirst, dAngle);
    else
        DrawAt<false>(data, pDC, ptPos, pColors, nColors, crFirst, dAngle);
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
