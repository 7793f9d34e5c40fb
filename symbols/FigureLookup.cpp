// Finding a figure by the host's plant type and a voltage.
#include "symbols/Figure.h"

#include <new>
#include <vector>

namespace {

// The registry's value slots in its walk order, so that the search by voltage runs down an
// array instead of walking the hash table. Rebuilt when the registry's entries change; a new
// figure under a code already held changes only the slot's value, which is read at each search.
struct WalkOrder {
    unsigned long long nGeneration = 0;
    bool bBuilt = false;
    std::vector<void* const*> slots;
};

// The type code that a plant type other than 7 is drawn with.
WORD TypeCodeOf(WORD wPlantType) {
    if (wPlantType <= 6)
        return WORD(wPlantType + 1);
    if (wPlantType == 11)
        return 40;
    if (wPlantType < 500)
        return WORD(wPlantType + 53);
    return wPlantType;
}

} // namespace

CFigure* CFigure::FindFigure(WORD wPlantType, float fVoltage) {
    if (wPlantType == 7) {
        // The first figure, in the registry's order, whose range holds the voltage strictly;
        // a NaN fails both comparisons and so finds nothing.
        static WalkOrder order;
        if (!order.bBuilt || order.nGeneration != c_shapes.GetGeneration()) {
            order.bBuilt = false;
            try {
                order.slots.clear();
                order.slots.reserve(size_t(c_shapes.GetCount()));
                for (POSITION pos = c_shapes.GetStartPosition(); pos;) {
                    WORD wType;
                    void* p;
                    c_shapes.GetNextAssoc(pos, wType, p);
                    order.slots.push_back(&c_shapes[wType]); // an existing key: no new entry
                }
                order.nGeneration = c_shapes.GetGeneration();
                order.bBuilt = true;
            } catch (const std::bad_alloc&) {
                // No room for the array: the walk below answers the same.
            }
        }
        if (order.bBuilt) {
            for (void* const* pSlot : order.slots) {
                CFigure* pFigure = static_cast<CFigure*>(*pSlot);
                if (pFigure && pFigure->m_fUpper > fVoltage && pFigure->m_fLower < fVoltage)
                    return pFigure;
            }
            return nullptr;
        }
        POSITION pos = c_shapes.GetStartPosition();
        while (pos) {
            WORD wType;
            void* p;
            c_shapes.GetNextAssoc(pos, wType, p);
            CFigure* pFigure = static_cast<CFigure*>(p);
            if (pFigure && pFigure->m_fUpper > fVoltage && pFigure->m_fLower < fVoltage)
                return pFigure;
        }
        return nullptr;
    }
    void* p = nullptr;
    if (!c_shapes.Lookup(TypeCodeOf(wPlantType), p))
        return nullptr;
    return static_cast<CFigure*>(p);
}

WORD CFigure::GetDefPlantType(int bFlag, float fVoltage) {
    if (bFlag != 0)
        return 1;
    if (fVoltage >= 500.0f)
        return 35;
    if (fVoltage >= 220.0f)
        return 34;
    return 33;
}

CFigure* CFigure::GetDefaultFigure(int bFlag, float fVoltage) {
    return FindFigure(GetDefPlantType(bFlag, fVoltage), 0.0f);
}
