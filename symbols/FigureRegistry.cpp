#include "symbols/FigureRegistry_p.h"

#include <new>
#include <vector>

namespace pelmora::figure {

namespace {

// The registry's figures in its walk order, so that the search by voltage runs down an array
// instead of walking the hash table. Rebuilt when the map's generation moves, which every
// added or removed entry and every value written through the map does; the ranges are read
// from the figures at each search, since they are fields anybody may change.
struct WalkOrder {
    unsigned long long nGeneration = 0;
    bool bBuilt = false;
    std::vector<CFigure*> figures;
};

unsigned long long g_nClearings = 0;

void Delete(CFigure* pFigure) {
    delete pFigure;
}

FigureRegistry::Freer g_pfnFree = Delete;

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
            order.figures.clear();
            order.figures.reserve(size_t(shapes.GetCount()));
            for (POSITION pos = shapes.GetStartPosition(); pos;) {
                WORD wType;
                void* p;
                shapes.GetNextAssoc(pos, wType, p);
                order.figures.push_back(static_cast<CFigure*>(p));
            }
            order.nGeneration = shapes.GetGeneration();
            order.bBuilt = true;
        } catch (const std::bad_alloc&) {
            // No room for the array: the walk below answers the same.
        }
    }
    if (order.bBuilt) {
        for (CFigure* pFigure : order.figures)
            if (Holds(pFigure, fVoltage))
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
        g_pfnFree(static_cast<CFigure*>(p));
    }
    shapes.RemoveAll();
    ++g_nClearings;
}

FigureRegistry::Freer FigureRegistry::SetFreer(Freer pfnFree) {
    const Freer pfnOld = g_pfnFree;
    g_pfnFree = pfnFree ? pfnFree : Delete;
    return pfnOld;
}

unsigned long long FigureRegistry::Clearings() {
    return g_nClearings;
}

unsigned long long FigureRegistry::Generation() {
    return CFigure::c_shapes.GetGeneration();
}

int FigureRegistry::Count() {
    return CFigure::c_shapes.GetCount();
}

} // namespace pelmora::figure
