// CRotation: the rotation of one drawing call, a 2 x 2 matrix of one angle applied to
// figure-local points about the figure's own origin.
#pragma once

#include "platform/Rect.h"
#include "symbols/Turn.h"

class CRotation {
public:
    // Leaves both fields unset; a rotation is only used after SetAngle.
    CRotation() {}
    virtual ~CRotation() = default;

    // Stores the angle (radians) and computes the matrix once, so that points cost no sine
    // or cosine.
    void SetAngle(double dAngle);
    // The point (x, y) times the matrix, each coordinate rounded half away from zero. A value
    // outside the 32-bit range saturates and a value that is not a number gives 0. Inline: a
    // rotated drawing turns every point of every record.
    CPoint Rotate(int x, int y) {
        const double X = x * m_dMatrix[0][0] + y * m_dMatrix[1][0];
        const double Y = x * m_dMatrix[0][1] + y * m_dMatrix[1][1];
        return CPoint(pelmora::figure::RoundHalfAway(X), pelmora::figure::RoundHalfAway(Y));
    }

    // [0][0] = cos a, [0][1] = sin a, [1][0] = -sin a, [1][1] = cos a, row by row.
    double m_dMatrix[2][2];
    double m_dAngle;
};
