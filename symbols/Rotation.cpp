#include "symbols/Rotation_p.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The cosine and sine of an angle, the first row of its matrix.
struct CosSin {
    double c, s;
};

// The angles of the turn-number Draw (1, 2 and 3 half turns), which every call of it asks for
// again, worked out once.
struct TurnTable {
    CosSin turns[3];
    TurnTable() {
        for (int i = 0; i < 3; ++i)
            turns[i] = CosSin{std::cos(pelmora::figure::TurnAngle(i + 1)),
                              std::sin(pelmora::figure::TurnAngle(i + 1))};
    }
};

// The angles this thread turned by lately, found again by their bits. A host draws many
// figures at a few angles, and a sine and a cosine cost more than turning the points of a
// small figure. An entry holds what std::cos and std::sin gave for its angle; every entry
// starts as the angle +0.0, whose cosine is 1 and sine 0. Sets of four by a hash of the bits,
// each set's oldest entry making way for a new angle.
struct RecentAngle {
    std::uint64_t nBits;
    CosSin cs;
};
constexpr int kSetBits = 4;
constexpr int kWays = 4;
using RecentAngles = std::array<std::array<RecentAngle, kWays>, 1 << kSetBits>;
constexpr RecentAngles NoRecentAngles() {
    RecentAngles sets{};
    for (auto& set : sets)
        for (RecentAngle& a : set)
            a = RecentAngle{0, CosSin{1.0, 0.0}};
    return sets;
}
constinit thread_local RecentAngles t_recent = NoRecentAngles();

CosSin OfAngle(double dAngle) {
    const auto nBits = std::bit_cast<std::uint64_t>(dAngle);
    // The upper bits of a multiplicative hash: nearby angles differ in their low bits.
    auto& set = t_recent[(nBits * 0x9E3779B97F4A7C15ull) >> (64 - kSetBits)];
    // Every way is compared, and the one that holds the angle is picked by a mask rather than
    // by its index: the sines and cosines of all ways are read while the keys are compared,
    // instead of after, and there is no branch on which way it is, since angles come in no
    // order that the processor could foresee. Ways that hold the same bits (only the starting
    // entries can) hold the same values.
    std::uint64_t nHit = 0, nCos = 0, nSin = 0;
    for (const RecentAngle& a : set) {
        const std::uint64_t nMask = -std::uint64_t(a.nBits == nBits);
        nHit |= nMask;
        nCos |= std::bit_cast<std::uint64_t>(a.cs.c) & nMask;
        nSin |= std::bit_cast<std::uint64_t>(a.cs.s) & nMask;
    }
    if (nHit) [[likely]]
        return CosSin{std::bit_cast<double>(nCos), std::bit_cast<double>(nSin)};
    for (int i = kWays - 1; i > 0; --i)
        set[i] = set[i - 1];
    set[0] = RecentAngle{nBits, CosSin{std::cos(dAngle), std::sin(dAngle)}};
    return set[0].cs;
}

} // namespace

void CRotation::SetAngle(double dAngle) {
    m_dAngle = dAngle;
    static const TurnTable turns;
    const int nTurn = dAngle == pelmora::figure::TurnAngle(1)   ? 1
                      : dAngle == pelmora::figure::TurnAngle(2) ? 2
                      : dAngle == pelmora::figure::TurnAngle(3) ? 3
                                                                : 0;
    const CosSin cs = nTurn ? turns.turns[nTurn - 1] : OfAngle(dAngle);
    // Each row in one store, as Rotate reads it: a row read whole from two halves stored
    // apart would wait for both to reach the cache.
    using Row = double __attribute__((vector_size(16)));
    const Row rows[2] = {{cs.c, cs.s}, {-cs.s, cs.c}};
    static_assert(sizeof rows == sizeof m_dMatrix);
    std::memcpy(m_dMatrix, rows, sizeof rows);
}
