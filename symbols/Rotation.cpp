#include "symbols/Rotation.h"

#include <cmath>
#include <cstdint>

namespace {

// Rounds half away from zero (0.5 added, or subtracted below zero, then truncated toward
// zero) into a 32-bit integer. Out-of-range values saturate instead of overflowing.
LONG RoundToLong(double d) {
    if (std::isnan(d))
        return 0;
    const double r = d >= 0.0 ? d + 0.5 : d - 0.5;
    if (r >= 2147483648.0)
        return INT32_MAX;
    if (r <= -2147483649.0)
        return INT32_MIN;
    return LONG(r);
}

} // namespace

void CRotation::SetAngle(double dAngle) {
    m_dAngle = dAngle;
    const double c = std::cos(dAngle);
    const double s = std::sin(dAngle);
    m_dMatrix[0][0] = c;
    m_dMatrix[0][1] = s;
    m_dMatrix[1][0] = -s;
    m_dMatrix[1][1] = c;
}

CPoint CRotation::Rotate(int x, int y) {
    const double X = x * m_dMatrix[0][0] + y * m_dMatrix[1][0];
    const double Y = x * m_dMatrix[0][1] + y * m_dMatrix[1][1];
    return CPoint(RoundToLong(X), RoundToLong(Y));
}
