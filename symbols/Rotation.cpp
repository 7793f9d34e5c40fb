/*
 * Turns integer points as row vectors times a cosine and sine matrix, in double until the final
 * rounding.
 */
#include "symbols/Rotation.h"
#include "symbols/Turn.h"

#include <cmath>

using pelmora::figure::RoundHalfAway;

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
    // At a quarter turn (10, 0) becomes (0, 10): X comes to about 6e-16 and rounds to 0.
    const double X = x * m_dMatrix[0][0] + y * m_dMatrix[1][0];
    const double Y = x * m_dMatrix[0][1] + y * m_dMatrix[1][1];
    return CPoint(RoundHalfAway(X), RoundHalfAway(Y));
}
