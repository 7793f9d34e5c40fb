// FigureRegistry: the process-wide registry of figures by type code, with every rule of who owns
// what in one place. A figure enters it when it is built and belongs to it from then on; a
// load frees the figures of its own that later ones of the same code displace; the lookups read
// it; RemoveAllFigures frees everything in it. Used from one thread at a time.
#pragma once

#include "symbols/Figure.h"

namespace pelmora::figure {

class FigureRegistry {
public:
    // Enters the figure under its type code, taking the entry over from the one that held it
    // (which is not freed here). May raise the memory exception.
    static void Enter(CFigure* pFigure);
    // The figure registered under the code, or nullptr.
    static CFigure* Find(WORD wType);
    // The first figure, in the registry's order, whose voltage range holds the voltage strictly.
    static CFigure* FindByVoltage(float fVoltage);
    // Frees every registered figure and empties the registry.
    static void RemoveAll();
    // For tests: what RemoveAll frees each figure with (delete unless set), so that a test can
    // keep a figure's storage and make another figure in it, as an allocator may. Answers the
    // one set before; nullptr sets delete again.
    using Freer = void (*)(CFigure*);
    static Freer SetFreer(Freer pfnFree);
    // Counts the RemoveAll calls: a caller that holds figures it made across a message box
    // learns from it whether they may have been freed, which their addresses cannot tell (a
    // new figure may be given the address of a freed one).
    static unsigned long long Clearings();
    // Moves with every change of the registry's entries, so that a caller can tell that none
    // came about across a message box without checking each.
    static unsigned long long Generation();
    static int Count();
    // Hands every entry to f(code, figure), in the registry's order.
    template <class F> static void ForEach(F f) {
        for (POSITION pos = CFigure::c_shapes.GetStartPosition(); pos;) {
            WORD wType;
            void* p;
            CFigure::c_shapes.GetNextAssoc(pos, wType, p);
            f(wType, static_cast<CFigure*>(p));
        }
    }
    static bool IsEmpty() { return Count() == 0; }
};

} // namespace pelmora::figure
