// The geometry of a turned figure as Draw applies it, header-only so that a host can place
// labels and connections on a turned figure's points exactly where Draw puts them.
#pragma once

#include "platform/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pelmora::figure {

// One step of the turn-number Draw: half a turn, of this constant rather than full-precision pi.
inline constexpr double kHalfTurn = 3.14159265;

// The angle that the turn-number Draw turns by: nTurn half turns for 1, 2 and 3, else none.
inline double TurnAngle(int nTurn) {
    return nTurn >= 1 && nTurn <= 3 ? double(nTurn) * kHalfTurn : 0.0;
}

// Whether Draw with this angle rotates at all: zero of either sign and NaN do not.
inline bool Rotates(double dAngle) {
    return !(dAngle == 0.0 || std::isnan(dAngle));
}

// Rounds half away from zero into a 32-bit integer; out-of-range values saturate and NaN
// gives 0. Written without branches on the value, since a rotated drawing rounds every point:
// the half is added with the value's sign (d + 0.5 or d - 0.5), and clamping to the range's
// ends before the truncation answers what testing the sum against them would.
inline LONG RoundHalfAway(double d) {
    if (d != d)
        return 0;
    const double r = d + std::copysign(0.5, d);
    return LONG(std::clamp(r, -2147483648.0, 2147483647.0));
}

// A figure-local point turned by the angle about the figure's origin, rounded as Draw rounds
// it; the point itself when the angle does not rotate.
inline CPoint TurnPoint(int x, int y, double dAngle) {
    if (!Rotates(dAngle))
        return CPoint(x, y);
    const double c = std::cos(dAngle), s = std::sin(dAngle);
    return CPoint(RoundHalfAway(x * c - y * s), RoundHalfAway(x * s + y * c));
}

// The bounding box of a figure's rectangle after the turn, corners rounded as Draw rounds.
inline CRect TurnRect(const CRect& rc, double dAngle) {
    const CPoint corners[] = {
        TurnPoint(rc.left, rc.top, dAngle), TurnPoint(rc.right, rc.top, dAngle),
        TurnPoint(rc.right, rc.bottom, dAngle), TurnPoint(rc.left, rc.bottom, dAngle)};
    CRect out(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const CPoint& pt : corners) {
        out.left = std::min(out.left, pt.x);
        out.top = std::min(out.top, pt.y);
        out.right = std::max(out.right, pt.x);
        out.bottom = std::max(out.bottom, pt.y);
    }
    return out;
}

} // namespace pelmora::figure
