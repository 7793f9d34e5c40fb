// CVoltage, one voltage range, and CVoltageArray, the ordered array that owns the ranges.
#pragma once

#include "module/Export.h"
#include "platform/Archive.h"
#include "platform/Array.h"

// Line width of a new range and of a voltage that no range covers.
inline constexpr int g_nDefWidth = 1;
// The widest line offered to the user.
inline constexpr int g_nMaxWidth = 5;

// A span of voltages in kV with the colour and line width of elements in it. The row checks
// nothing about its values.
class CVoltage final {
public:
    CVoltage() = default;
    // Writes or reads the 14-byte record: upper, lower (floats), colour (32 bits), width
    // (low 16 bits; reading zero-extends).
    virtual void Serialize(CArchive& ar);

    float m_fUpper = 0.0f;
    float m_fLower = 0.0f;
    COLORREF m_crColor = 0x000000;
    int m_nWidth = g_nDefWidth;
};

// Colour queries and every other use of an array run on one thread at a time: nothing here is
// guarded against concurrent use.
// Owns its rows: the destructor frees every row still held. Taking a row out with the base's
// RemoveAt or SetSize does not free it. Lookups scan from index 0 and return the first hit.
class PELMORA_API CVoltageArray : public CPtrArray {
public:
    CVoltageArray();
    ~CVoltageArray() override;
    CVoltageArray(const CVoltageArray&) = delete;
    CVoltageArray& operator=(const CVoltageArray&) = delete;

    // Index of this very pointer; -1 when it is not held.
    int Find(CVoltage* pVoltage);
    // The first row covering the voltage within 0.1 kV on both ends; nullptr when none does.
    CVoltage* FindVoltage(float fVoltage);
    // The first row other than pExclude whose span overlaps the candidate span; nullptr when
    // none does.
    CVoltage* FindVoltage(float fUpper, float fLower, CVoltage* pExclude);

    CVoltage* GetVoltage(int nIndex) const { return static_cast<CVoltage*>(GetAt(nIndex)); }
};

namespace pelmora::voltage {

// Whether the row covers the voltage. Written as the two conditions stand so that NaNs behave as
// they must: a NaN voltage is covered by no row, a NaN upper limit covers nothing, a NaN lower
// limit opens the span downwards. The limits are formed in double, with the single-precision
// 0.1 widened.
inline bool Covers(double dLowerSpan, double dUpperSpan, double v) {
    return !(dLowerSpan > v) && dUpperSpan >= v;
}

// The search of CVoltageArray::FindVoltage, defined here so that the colour query, which runs
// for every element a host paints, compiles it into its own loop. A row is read only once the
// rows before it have been tested: a host that grows the array through the base's SetSize or
// SetAtGrow leaves null slots, and a slot behind the covering row is never touched.
inline CVoltage* FirstCovering(const CVoltageArray& rows, float fVoltage) {
    const double dTolerance = 0.1f;
    const double v = fVoltage;
    void* const* pRows = rows.GetData();
    const int nRows = rows.GetSize();
    auto covers = [&](const CVoltage* p) {
        return Covers(double(p->m_fLower) - dTolerance, double(p->m_fUpper) + dTolerance, v);
    };
    int i = 0;
    // Four rows at a time: the next rows are asked of the memory before the first of them is
    // tested, so that they are at hand when a test goes the way the processor did not foresee.
    // A prefetch is only a hint and reads nothing, a null slot included.
    for (; i + 4 <= nRows; i += 4) {
        for (int k = 1; k < 4; ++k)
            __builtin_prefetch(pRows[i + k]);
        for (int k = 0; k < 4; ++k)
            if (covers(static_cast<const CVoltage*>(pRows[i + k])))
                return static_cast<CVoltage*>(pRows[i + k]);
    }
    for (; i < nRows; ++i)
        if (covers(static_cast<const CVoltage*>(pRows[i])))
            return static_cast<CVoltage*>(pRows[i]);
    return nullptr;
}

} // namespace pelmora::voltage
