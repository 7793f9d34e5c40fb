// Finding a figure by the host's plant type and a voltage.
#include "symbols/Figure.h"
#include "symbols/FigureRegistry.h"

namespace {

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
    if (wPlantType == 7)
        return pelmora::figure::FigureRegistry::FindByVoltage(fVoltage);
    return pelmora::figure::FigureRegistry::Find(TypeCodeOf(wPlantType));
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
