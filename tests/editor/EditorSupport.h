// Voltage ranges for the editor's tests.
#pragma once

#include "voltage/VoltDoc.h"

namespace pelmora::test {

inline CVoltage Range(float fUpper, float fLower, int nWidth = 1, COLORREF crColor = 0) {
    CVoltage v;
    v.m_fUpper = fUpper;
    v.m_fLower = fLower;
    v.m_nWidth = nWidth;
    v.m_crColor = crColor;
    return v;
}

// Appends a range to the document's array, which owns it from then on.
inline CVoltage* AddRange(CVoltDoc& doc, float fUpper, float fLower, int nWidth,
                          COLORREF crColor = 0) {
    auto* p = new CVoltage(Range(fUpper, fLower, nWidth, crColor));
    doc.m_voltages.SetAtGrow(doc.m_voltages.GetSize(), p);
    return p;
}

} // namespace pelmora::test
