// CRotation: the rotation of one drawing call, a 2 x 2 matrix of one angle applied to
// figure-local points about the figure's own origin.
#pragma once

#include "platform/Rect.h"
#include "symbols/Turn.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
        // Both coordinates at once, x times the first row plus y times the second, each lane
        // rounded as RoundHalfAway rounds: the same operations in the same order, so the same
        // results to the last bit.
        const __m128d X = _mm_set1_pd(x);
        const __m128d Y = _mm_set1_pd(y);
        const __m128d d = _mm_add_pd(_mm_mul_pd(X, _mm_loadu_pd(m_dMatrix[0])),
                                     _mm_mul_pd(Y, _mm_loadu_pd(m_dMatrix[1])));
        const __m128d sign = _mm_and_pd(d, _mm_set1_pd(-0.0));
        const __m128d r = _mm_add_pd(d, _mm_or_pd(sign, _mm_set1_pd(0.5)));
        // Values past the range's upper end become its end and a lane that is not a number
        // becomes 0. Below the lower end the conversion's own answer for what it cannot
        // convert, -2^31, is already the end.
        const __m128d clamped = _mm_min_pd(r, _mm_set1_pd(2147483647.0));
        const __m128i v = _mm_cvttpd_epi32(_mm_and_pd(clamped, _mm_cmpord_pd(d, d)));
        const long long nPair = _mm_cvtsi128_si64(v);
        POINT pt;
        std::memcpy(&pt, &nPair, sizeof pt);
        return pt;
#else
        const double X = x * m_dMatrix[0][0] + y * m_dMatrix[1][0];
        const double Y = x * m_dMatrix[0][1] + y * m_dMatrix[1][1];
        return CPoint(pelmora::figure::RoundHalfAway(X), pelmora::figure::RoundHalfAway(Y));
#endif
    }

    // [0][0] = cos a, [0][1] = sin a, [1][0] = -sin a, [1][1] = cos a, row by row.
    double m_dMatrix[2][2];
    double m_dAngle;
};
