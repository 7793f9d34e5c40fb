#include "symbols/FigureRegistry.h"

#include <new>
#include <vector>

namespace pelmora::figure {

namespace {

// The registry's value slots in its walk order, so that the search by voltage runs down an
// array instead of walking the hash table. Rebuilt when the registry's entries change; a new
// figure under a code already held changes only the slot's value, which is read at each search.
struct WalkOrder {
    unsigned long long nGeneration = 0;
    bool bBuilt = false;
    std::vector<void* const*> slots;
};

unsigned long long g_nClearings = 0;

bool Holds(const CFigure* pFigure, float fVoltage) {
    // A NaN fails both comparisons and so is held by no range.
    return pFigure && pFigure->m_fUpper > fVoltage && pFigure->m_fLower < fVoltage;
}

} // namespace

void FigureRegistry::Enter(CFigure* pFigure) {
    CFigure::c_shapes[pFigure->m_wType] = pFigure;
}

CFigure* FigureRegistry::Find(WORD wType) {
    void* p = nullptr;
    if (!CFigure::c_shapes.Lookup(wType, p))
        return nullptr;
    return static_cast<CFigure*>(p);
}

CFigure* FigureRegistry::FindByVoltage(float fVoltage) {
    CMapWordToPtr& shapes = CFigure::c_shapes;
    static WalkOrder order;
    if (!order.bBuilt || order.nGeneration != shapes.GetGeneration()) {
        order.bBuilt = false;
        try {
            order.slots.clear();
            order.slots.reserve(size_t(shapes.GetCount()));
            for (POSITION pos = shapes.GetStartPosition(); pos;) {
                WORD wType;
                void* p;
                shapes.GetNextAssoc(pos, wType, p);
                order.slots.push_back(&shapes[wType]); // an existing key: no new entry
            }
            order.nGeneration = shapes.GetGeneration();
            order.bBuilt = true;
        } catch (const std::bad_alloc&) {
            // No room for the array: the walk below answers the same.
        }
    }
    if (order.bBuilt) {
        for (void* const* pSlot : order.slots)
            if (CFigure* pFigure = static_cast<CFigure*>(*pSlot); Holds(pFigure, fVoltage))
                return pFigure;
        return nullptr;
    }
    for (POSITION pos = shapes.GetStartPosition(); pos;) {
        WORD wType;
        void* p;
        shapes.GetNextAssoc(pos, wType, p);
        if (CFigure* pFigure = static_cast<CFigure*>(p); Holds(pFigure, fVoltage))
            return pFigure;
    }
    return nullptr;
}

void FigureRegistry::RemoveAll() {
    CMapWordToPtr& shapes = CFigure::c_shapes;
    for (POSITION pos = shapes.GetStartPosition(); pos;) {
        WORD wType;
        void* p;
        shapes.GetNextAssoc(pos, wType, p);
        delete static_cast<CFigure*>(p);
    }
    shapes.RemoveAll();
    ++g_nClearings;
}

unsigned long long FigureRegistry::Clearings() {
    return g_nClearings;
}

int FigureRegistry::Count() {
    return CFigure::c_shapes.GetCount();
}

} // namespace pelmora::figure
