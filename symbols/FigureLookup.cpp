// Finding a figure by the host's plant type and a voltage.
#include "symbols/Figure.h"
#include "symbols/FigureRegistry_p.h"

CFigure* CFigure::FindFigure(WORD wPlantType, float fVoltage) {
    return LookUp(wPlantType, fVoltage);
}

CFigure* CFigure::FindByVoltage(float fVoltage) {
    return pelmora::figure::FigureRegistry::FindByVoltage(fVoltage);
}

WORD CFigure::GetDefPlantType(int bFlag, float fVoltage) {
    if (bFlag != 0)
        return 1;
    // The highest bound is tested first and each is inclusive: 500 gives 35, 499 gives 34, and 219
    // or a NaN falls through to 33.
    if (fVoltage >= 500.0f)
        return 35;
    if (fVoltage >= 220.0f)
        return 34;
    return 33;
}

CFigure* CFigure::GetDefaultFigure(int bFlag, float fVoltage) {
    // The voltage only picks the type code; the lookup itself is given 0.
    return FindFigure(GetDefPlantType(bFlag, fVoltage), 0.0f);
}
