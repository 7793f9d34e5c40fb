#include "symbols/Rotation_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace pelmora::test {
namespace {

TEST(CRotationTest, RotatesTowardPositiveYAndRoundsHalfAwayFromZero) {
    struct Case {
        double dAngle;
        int x, y;
        CPoint expected;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {pi / 4, 1, 0, {1, 1}},    // 0.707 rounds up
        {pi / 4, -1, 0, {-1, -1}}, // and away from zero below it
        {pi / 2, 3, 4, {-4, 3}},   // the positive x axis turns toward positive y
        {-pi / 2, 3, 4, {4, -3}},  //
        {pi / 6, 1, 0, {1, 1}},    // sin 30 degrees, 0.5 (just under), rounds up
        {pi / 6, -1, 0, {-1, -1}}, //
        {pi / 3, 0, -1, {1, -1}},  // 0.866 and -0.5
        {pi / 3, 0, 1, {-1, 1}},   //
        {0.1, 2, 0, {2, 0}},       // 0.1997 rounds to 0, not up
        {0.1, -2, 0, {-2, 0}},     // -0.1997 truncates to 0, not down
        {3.14159265, 9999999, -9999999, {-9999999, 9999999}}, // the half turn of the turn numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dAngle << " (" << c.x << ", " << c.y << ")");
        CRotation rotation;
        rotation.SetAngle(c.dAngle);
        EXPECT_EQ(rotation.m_dAngle, c.dAngle);
        EXPECT_EQ(rotation.Rotate(c.x, c.y), c.expected);
    }
}

TEST(CRotationTest, ExactHalvesRoundAwayFromZero) {
    CRotation rotation;
    rotation.SetAngle(0.0);
    rotation.m_dMatrix[0][0] = rotation.m_dMatrix[1][1] = 0.5; // a scale by one half
    EXPECT_EQ(rotation.Rotate(1, -1), CPoint(1, -1));
    EXPECT_EQ(rotation.Rotate(5, -5), CPoint(3, -3));
}

TEST(CRotationTest, ValuesOutsideTheIntegerRangeSaturate) {
    const int nMax = std::numeric_limits<int>::max();
    const int nMin = std::numeric_limits<int>::min();
    CRotation rotation;
    rotation.SetAngle(std::numbers::pi / 4);
    // (max, max) turned by 45 degrees lies at about 3.04e9 on the y axis.
    EXPECT_EQ(rotation.Rotate(nMax, nMax), CPoint(0, nMax));
    EXPECT_EQ(rotation.Rotate(nMin, nMin), CPoint(0, nMin));
    EXPECT_EQ(rotation.Rotate(nMin, nMax), CPoint(nMin, -1));

    // An infinite angle has no sine or cosine: every point lands on the origin.
    rotation.SetAngle(std::numeric_limits<double>::infinity());
    EXPECT_EQ(rotation.Rotate(5, -7), CPoint(0, 0));
}

TEST(CRotationTest, EachCoordinateIsRoundedByItselfAsRoundHalfAwayRounds) {
    // Both coordinates are worked out together; each must come out as the product of the row
    // and the matrix rounded alone would, at the range's ends and for a matrix of NaNs too.
    const int nMax = std::numeric_limits<int>::max();
    const int nMin = std::numeric_limits<int>::min();
    const double angles[] = {0.1,
                             -0.7,
                             std::numbers::pi / 4,
                             std::numbers::pi / 6,
                             3.14159265,
                             2 * 3.14159265,
                             1e10,
                             std::numeric_limits<double>::infinity()};
    const int values[] = {0, 1, -1, 2, -3, 7, 1000003, -999999, nMax, nMin, nMax - 1, nMin + 1};
    CRotation rotation;
    for (double dAngle : angles) {
        rotation.SetAngle(dAngle);
        const double(&m)[2][2] = rotation.m_dMatrix;
        for (int x : values)
            for (int y : values) {
                SCOPED_TRACE(testing::Message() << dAngle << " (" << x << ", " << y << ")");
                const CPoint expected(pelmora::figure::RoundHalfAway(x * m[0][0] + y * m[1][0]),
                                      pelmora::figure::RoundHalfAway(x * m[0][1] + y * m[1][1]));
                ASSERT_EQ(rotation.Rotate(x, y), expected);
                // A record's point read in place and moved, the sums wrapping around.
                const LONG xy[2] = {x, y};
                const CPoint by(nMax, nMin + 5);
                ASSERT_EQ(rotation.RotateMoved(xy, by),
                          CPoint(LONG(std::uint32_t(expected.x) + std::uint32_t(by.x)),
                                 LONG(std::uint32_t(expected.y) + std::uint32_t(by.y))));
            }
    }
}

TEST(CRotationTest, AnAngleTurnedByAgainGetsTheSameMatrix) {
    // The sines and cosines of recent angles are kept: an angle asked for again, after many
    // others have pushed it out or not, gets what std::cos and std::sin give.
    CRotation rotation;
    for (int nRound = 0; nRound < 3; ++nRound)
        for (int i = 0; i < 300; ++i) {
            const double dAngle = 0.01 * i - 1.0;
            rotation.SetAngle(dAngle);
            ASSERT_EQ(rotation.m_dMatrix[0][0], std::cos(dAngle)) << dAngle;
            ASSERT_EQ(rotation.m_dMatrix[0][1], std::sin(dAngle)) << dAngle;
            ASSERT_EQ(rotation.m_dMatrix[1][0], -std::sin(dAngle)) << dAngle;
            ASSERT_EQ(rotation.m_dMatrix[1][1], std::cos(dAngle)) << dAngle;
        }
}

TEST(RoundHalfAwayTest, HalvesGoAwayFromZeroAndTheRangeEndsSaturate) {
    struct Case {
        double d;
        LONG expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {0.5, 1},
        {-0.5, -1},
        {0.49999999999999994, 1}, // the sum with 0.5 rounds up to 1.0 before the truncation
        {-0.49999999999999994, -1},
        {2.4999, 2},
        {-2.4999, -2},
        {2147483646.5, 2147483647},
        {2147483647.0, 2147483647},
        {2147483647.4, 2147483647},
        {2147483647.5, 2147483647}, // the sum reaches 2^31: saturates
        {1e300, 2147483647},
        {-2147483647.5, -2147483648},
        {-2147483648.0, -2147483648},
        {-2147483648.4, -2147483648},
        {-2147483648.5, -2147483648}, // the sum reaches -2^31 - 1: saturates
        {-1e300, -2147483648},
        {std::numeric_limits<double>::infinity(), 2147483647},
        {-std::numeric_limits<double>::infinity(), -2147483648},
        {nan, 0},
        {-nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.d);
        EXPECT_EQ(pelmora::figure::RoundHalfAway(c.d), c.expected);
    }
}

} // namespace
} // namespace pelmora::test
