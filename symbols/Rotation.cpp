#include "symbols/Rotation_p.h"

#include <cmath>

namespace {

// The cosine and sine of the angles of the turn-number Draw (1, 2 and 3 half turns), which
// every call of it asks for again, worked out once.
struct TurnTable {
    double c[3], s[3];
    TurnTable() {
        for (int i = 0; i < 3; ++i) {
            c[i] = std::cos(pelmora::figure::TurnAngle(i + 1));
            s[i] = std::sin(pelmora::figure::TurnAngle(i + 1));
        }
    }
};

} // namespace

void CRotation::SetAngle(double dAngle) {
    m_dAngle = dAngle;
    double c, s;
    static const TurnTable turns;
    const int nTurn = dAngle == pelmora::figure::TurnAngle(1)   ? 1
                      : dAngle == pelmora::figure::TurnAngle(2) ? 2
                      : dAngle == pelmora::figure::TurnAngle(3) ? 3
                                                                : 0;
    if (nTurn) {
        c = turns.c[nTurn - 1];
        s = turns.s[nTurn - 1];
    } else {
        c = std::cos(dAngle);
        s = std::sin(dAngle);
    }
    m_dMatrix[0][0] = c;
    m_dMatrix[0][1] = s;
    m_dMatrix[1][0] = -s;
    m_dMatrix[1][1] = c;
}
