/*
 * Reads and writes one voltage range as a fixed field order, and gives the owning array its
 * cleanup and lookups.
 */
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
    return pelmora::voltage::FirstCovering(*this, fVoltage);
}

CVoltage* CVoltageArray::FindVoltage(float fUpper, float fLower, CVoltage* pExclude) {
    for (int i = 0; i < GetSize(); ++i) {
        CVoltage* p = GetVoltage(i);
        if (p == pExclude)
            continue;
        // Touching ends count on one side only: against a row of 10 to 20, a candidate of 20 to 30
        // passes, while one of 5 to 10 overlaps.
        if (p->m_fUpper > fLower && !(p->m_fLower > fUpper))
            return p;
    }
    return nullptr;
}
