#include "platform/MapWordToPtr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

namespace {

void* Value(unsigned n) {
    return reinterpret_cast<void*>(std::uintptr_t(n) * 8 + 8);
}

// Walks the map, failing on a key seen twice; returns what the walk saw.
std::map<WORD, void*> Walk(const CMapWordToPtr& m) {
    std::map<WORD, void*> seen;
    int nSteps = 0;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        WORD key = 0;
        void* value = nullptr;
        m.GetNextAssoc(pos, key, value);
        EXPECT_TRUE(seen.emplace(key, value).second) << "key " << key << " visited twice";
        if (++nSteps > m.GetCount())
            break; // a walk that loops would never end
    }
    EXPECT_EQ(int(seen.size()), m.GetCount());
    return seen;
}

TEST(CMapWordToPtrTest, StoresLooksUpAndRemoves) {
    CMapWordToPtr m;
    void* v = nullptr;
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_FALSE(m.Lookup(1, v));
    EXPECT_FALSE(m.RemoveKey(1));
    EXPECT_EQ(m.GetStartPosition(), nullptr);

    m.SetAt(1, Value(1));
    m.SetAt(0, Value(0));
    m.SetAt(0xFFFF, Value(0xFFFF));
    EXPECT_EQ(m.GetCount(), 3);
    EXPECT_EQ(m.GetSize(), 3);
    ASSERT_TRUE(m.Lookup(0xFFFF, v));
    EXPECT_EQ(v, Value(0xFFFF));
    ASSERT_TRUE(m.Lookup(0, v));
    EXPECT_EQ(v, Value(0));
    EXPECT_FALSE(m.Lookup(2, v));

    // Overwriting keeps the count.
    m.SetAt(1, Value(100));
    m[0] = Value(200);
    EXPECT_EQ(m.GetCount(), 3);
    ASSERT_TRUE(m.Lookup(1, v));
    EXPECT_EQ(v, Value(100));
    ASSERT_TRUE(m.Lookup(0, v));
    EXPECT_EQ(v, Value(200));

    // operator[] of a new key adds it with a null value.
    EXPECT_EQ(m[7], nullptr);
    EXPECT_EQ(m.GetCount(), 4);
    ASSERT_TRUE(m.Lookup(7, v));
    EXPECT_EQ(v, nullptr);

    EXPECT_TRUE(m.RemoveKey(1));
    EXPECT_FALSE(m.RemoveKey(1));
    EXPECT_FALSE(m.Lookup(1, v));
    EXPECT_EQ(m.GetCount(), 3);

    m.RemoveAll();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_FALSE(m.Lookup(0, v));
    EXPECT_EQ(m.GetStartPosition(), nullptr);
    // Usable again after RemoveAll.
    m.SetAt(5, Value(5));
    EXPECT_EQ(Walk(m), (std::map<WORD, void*>{{5, Value(5)}}));
}

TEST(CMapWordToPtrTest, KeysThatShareABucketStayApart) {
    CMapWordToPtr m;
    m.InitHashTable(17);
    // Same bucket in a table of 17.
    for (WORD k : {3, 20, 37, 54})
        m.SetAt(k, Value(k));
    EXPECT_TRUE(m.RemoveKey(20));
    void* v = nullptr;
    for (WORD k : {3, 37, 54}) {
        ASSERT_TRUE(m.Lookup(k, v)) << k;
        EXPECT_EQ(v, Value(k));
    }
    EXPECT_FALSE(m.Lookup(20, v));
    EXPECT_EQ(Walk(m).size(), 3u);
}

struct Shape {
    const char* name;
    int nBlockSize;
    UINT nHashSize; // 0: the default table
};

void PrintTo(const Shape& c, std::ostream* os) {
    *os << c.name;
}

class CMapWordToPtrWalk : public testing::TestWithParam<Shape> {};

TEST_P(CMapWordToPtrWalk, VisitsEveryEntryOnceThroughGrowthAndRemoval) {
    CMapWordToPtr m(GetParam().nBlockSize);
    if (GetParam().nHashSize)
        m.InitHashTable(GetParam().nHashSize);

    // Every key, so the table grows many times over.
    for (unsigned k = 0; k <= 0xFFFF; ++k)
        m.SetAt(WORD(k), Value(k));
    ASSERT_EQ(m.GetCount(), 65536);
    std::map<WORD, void*> seen = Walk(m);
    ASSERT_EQ(seen.size(), 65536u);
    for (const auto& [key, value] : seen)
        ASSERT_EQ(value, Value(key)) << key;

    // Removing two keys in three leaves holes all over the table.
    for (unsigned k = 0; k <= 0xFFFF; ++k) {
        if (k % 3 != 0) {
            ASSERT_TRUE(m.RemoveKey(WORD(k))) << k;
        }
    }
    ASSERT_EQ(m.GetCount(), 21846);
    seen = Walk(m);
    ASSERT_EQ(seen.size(), 21846u);
    for (const auto& [key, value] : seen) {
        ASSERT_EQ(key % 3, 0) << key;
        ASSERT_EQ(value, Value(key));
    }

    // Freed nodes are reused; overwrites keep the count.
    for (unsigned k = 0; k <= 0xFFFF; k += 2)
        m.SetAt(WORD(k), Value(k + 1));
    EXPECT_EQ(m.GetCount(), 21846 + 32768 - 10923);
    seen = Walk(m);
    for (const auto& [key, value] : seen)
        ASSERT_EQ(value, Value(key % 2 == 0 ? key + 1u : key)) << key;

    // A new table size keeps every entry.
    m.InitHashTable(101);
    EXPECT_EQ(Walk(m), seen);
}

// The keys in walk order.
std::vector<WORD> WalkOrder(const CMapWordToPtr& m) {
    std::vector<WORD> keys;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        WORD key = 0;
        void* value = nullptr;
        m.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    return keys;
}

// A map emptied and filled again, as the figure registry is at every load, is the map a new
// one would be: the same entries, walked in the same order, through fills larger and smaller
// than the one before, with the nodes that RemoveAll keeps and those it releases.
TEST_P(CMapWordToPtrWalk, RefilledAfterRemoveAllAsANewMap) {
    CMapWordToPtr m(GetParam().nBlockSize);
    const unsigned kFills[][2] = {{0, 40000}, {7, 130}, {3, 65536}, {1, 9}, {5, 21000}};
    for (const auto& [nStep, nCount] : kFills) {
        CMapWordToPtr fresh(GetParam().nBlockSize);
        if (GetParam().nHashSize) {
            m.InitHashTable(GetParam().nHashSize);
            fresh.InitHashTable(GetParam().nHashSize);
        }
        for (unsigned i = 0; i < nCount; ++i) {
            const WORD key = WORD(i * (2 * nStep + 1));
            m.SetAt(key, Value(i));
            fresh.SetAt(key, Value(i));
        }
        ASSERT_EQ(m.GetCount(), fresh.GetCount());
        ASSERT_EQ(m.GetHashTableSize(), fresh.GetHashTableSize());
        EXPECT_EQ(Walk(m), Walk(fresh));
        ASSERT_EQ(WalkOrder(m), WalkOrder(fresh));
        const unsigned long long nGeneration = m.GetGeneration();
        m.RemoveAll();
        EXPECT_NE(m.GetGeneration(), nGeneration);
        EXPECT_TRUE(m.IsEmpty());
        EXPECT_EQ(m.GetHashTableSize(), 0u);
        EXPECT_EQ(m.GetStartPosition(), nullptr);
        void* v = nullptr;
        EXPECT_FALSE(m.Lookup(0, v));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CMapWordToPtrWalk,
                         testing::Values(Shape{"Default", 10, 0}, Shape{"OneNodePerBlock", 1, 0},
                                         Shape{"SingleBucketToStart", 10, 1},
                                         Shape{"LargeTable", 64, 70001}),
                         [](const testing::TestParamInfo<Shape>& info) { return info.param.name; });

TEST(CMapWordToPtrTest, WalkAfterRemovingTheStartEntry) {
    CMapWordToPtr m;
    for (WORD k = 0; k < 40; ++k)
        m.SetAt(k, Value(k));
    // Remove whichever entry the walk starts with, and walk the rest, until none is left.
    while (m.GetCount() > 0) {
        POSITION pos = m.GetStartPosition();
        ASSERT_NE(pos, nullptr);
        WORD key = 0;
        void* v = nullptr;
        m.GetNextAssoc(pos, key, v);
        ASSERT_TRUE(m.RemoveKey(key));
        Walk(m);
    }
    EXPECT_EQ(m.GetStartPosition(), nullptr);
}

} // namespace
