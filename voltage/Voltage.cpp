#include "voltage/Voltage.h"

void CVoltage::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_fUpper << m_fLower << DWORD(m_crColor) << WORD(m_nWidth);
        return;
    }
    WORD wWidth;
    ar >> m_fUpper >> m_fLower >> m_crColor >> wWidth;
    m_nWidth = wWidth;
}

CVoltageArray::CVoltageArray() = default;

CVoltageArray::~CVoltageArray() {
    for (int i = 0; i < GetSize(); ++i)
        delete GetVoltage(i);
}

int CVoltageArray::Find(CVoltage* pVoltage) {
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i) == pVoltage)
            return i;
    return -1;
}

CVoltage* CVoltageArray::FindVoltage(float fVoltage) {
    // The single-precision 0.1, widened: the span and the comparison are formed in double.
    const double dTolerance = 0.1f;
    const double v = fVoltage;
    for (int i = 0; i < GetSize(); ++i) {
        CVoltage* p = GetVoltage(i);
        // Written as the two conditions stand so that NaNs behave as they must: a NaN voltage
        // is covered by no row, a NaN upper limit covers nothing, a NaN lower limit opens the
        // span downwards.
        if (!(double(p->m_fLower) - dTolerance > v) && double(p->m_fUpper) + dTolerance >= v)
            return p;
    }
    return nullptr;
}

CVoltage* CVoltageArray::FindVoltage(float fUpper, float fLower, CVoltage* pExclude) {
    for (int i = 0; i < GetSize(); ++i) {
        CVoltage* p = GetVoltage(i);
        if (p == pExclude)
            continue;
        if (p->m_fUpper > fLower && !(p->m_fLower > fUpper))
            return p;
    }
    return nullptr;
}
