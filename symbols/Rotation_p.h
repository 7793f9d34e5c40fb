// CRotation: the rotation of one drawing call, a 2 x 2 matrix of one angle applied to
// figure-local points about the figure's own origin.
#pragma once

#include "platform/Rect.h"
#include "symbols/Turn.h"

#include <cstdint>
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
        return ToPoint(Turned(_mm_unpacklo_epi32(_mm_cvtsi32_si128(x), _mm_cvtsi32_si128(y))));
#else
        const double X = x * m_dMatrix[0][0] + y * m_dMatrix[1][0];
        const double Y = x * m_dMatrix[0][1] + y * m_dMatrix[1][1];
        return CPoint(pelmora::figure::RoundHalfAway(X), pelmora::figure::RoundHalfAway(Y));
#endif
    }
    // The point whose x and y are the two words at pXY, turned as Rotate turns it, then moved
    // by ptBy, each sum wrapping around in 32 bits. A record's points lie in it as such pairs:
    // read, turned and moved in one vector register.
    CPoint RotateMoved(const LONG* pXY, const POINT& ptBy) {
#if defined(__SSE2__)
        const __m128i xy = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pXY));
        const __m128i by = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&ptBy));
        return ToPoint(_mm_add_epi32(Turned(xy), by));
#else
        const CPoint pt = Rotate(pXY[0], pXY[1]);
        return CPoint(LONG(std::uint32_t(pt.x) + std::uint32_t(ptBy.x)),
                      LONG(std::uint32_t(pt.y) + std::uint32_t(ptBy.y)));
#endif
    }

    // [0][0] = cos a, [0][1] = sin a, [1][0] = -sin a, [1][1] = cos a, row by row.
    double m_dMatrix[2][2];
    double m_dAngle;

private:
#if defined(__SSE2__)
    // The point whose x and y are the two low lanes of xy, turned: both coordinates at once,
    // each rounded as RoundHalfAway rounds, into the two low lanes. Lane 0 is x * [0][0] +
    // y * [1][0] and lane 1 y * [1][1] + x * [0][1]: the products of Rotate's scalar rule, and
    // sums of the same two terms, which IEEE addition gives alike in either order. So the
    // results are the same to the last bit.
    __m128i Turned(__m128i xy) const {
        const __m128d row0 = _mm_loadu_pd(m_dMatrix[0]);
        const __m128d row1 = _mm_loadu_pd(m_dMatrix[1]);
        const __m128d p = _mm_cvtepi32_pd(xy);                  // (x, y)
        const __m128d q = _mm_shuffle_pd(p, p, 1);              // (y, x)
        const __m128d diagonal = _mm_shuffle_pd(row0, row1, 2); // ([0][0], [1][1])
        const __m128d across = _mm_shuffle_pd(row1, row0, 2);   // ([1][0], [0][1])
        const __m128d d = _mm_add_pd(_mm_mul_pd(p, diagonal), _mm_mul_pd(q, across));
        const __m128d sign = _mm_and_pd(d, _mm_set1_pd(-0.0));
        const __m128d r = _mm_add_pd(d, _mm_or_pd(sign, _mm_set1_pd(0.5)));
        // Values past the range's upper end become its end and a lane that is not a number
        // becomes 0. Below the lower end the conversion's own answer for what it cannot
        // convert, -2^31, is already the end.
        const __m128d clamped = _mm_min_pd(r, _mm_set1_pd(2147483647.0));
        return _mm_cvttpd_epi32(_mm_and_pd(clamped, _mm_cmpord_pd(d, d)));
    }
    static CPoint ToPoint(__m128i v) {
        const long long nPair = _mm_cvtsi128_si64(v);
        POINT pt;
        std::memcpy(&pt, &nPair, sizeof pt);
        return pt;
    }
#endif
};
