/*
 * Checks CDWordArray against short tables of edits and against a std::vector that receives the
 * same edits, then checks CPtrArray for pointer storage and runtime class. A table case fills an
 * array, applies one edit function, and compares the contents and the size queries with the
 * expected list. The rules under test are that order is kept, that gaps and regrown elements read
 * as zero, and that removal closes the gap.
 */
#include "platform/Array.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace {

// Reads through GetSize and GetAt, so the comparison depends on the public interface and not on
// the storage.
std::vector<DWORD> Contents(const CDWordArray& a) {
    std::vector<DWORD> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(a.GetAt(i));
    return v;
}

void Fill(CDWordArray& a, const std::vector<DWORD>& v) {
    for (DWORD d : v)
        a.Add(d);
}

struct Case {
    // Also becomes the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<DWORD> start;
    std::function<void(CDWordArray&)> edit;
    std::vector<DWORD> expected;
};

// Lets GoogleTest print the case's name instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CDWordArrayEdit : public testing::TestWithParam<Case> {};

TEST_P(CDWordArrayEdit, KeepsOrderAndShifts) {
    const Case& c = GetParam();
    CDWordArray a;
    Fill(a, c.start);
    c.edit(a);
    EXPECT_EQ(Contents(a), c.expected);
    EXPECT_EQ(a.GetSize(), int(c.expected.size()));
    EXPECT_EQ(a.GetCount(), int(c.expected.size()));
    // The last valid index, hence -1 for an empty array.
    EXPECT_EQ(a.GetUpperBound(), int(c.expected.size()) - 1);
    EXPECT_EQ(bool(a.IsEmpty()), c.expected.empty());
}

// InsertAt and RemoveAt take the index first and an optional count last: InsertAt(1, 5, 3) on {1,
// 2} puts three 5s at index 1 and moves the 2 to index 4. An index past the end grows the array:
// SetAtGrow(4, 9) on {1} fills indices 1 to 3 with zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, CDWordArrayEdit,
    testing::Values(
        Case{"AddAppendsInOrder",
             {},
             [](CDWordArray& a) {
                 a.Add(4);
                 a.Add(5);
             },
             {4, 5}},
        Case{"SetAtGrowOnEmpty", {}, [](CDWordArray& a) { a.SetAtGrow(0, 7); }, {7}},
        Case{"SetAtGrowAtCountAppends",
             {1, 2},
             [](CDWordArray& a) { a.SetAtGrow(2, 3); },
             {1, 2, 3}},
        Case{"SetAtGrowBeyondCountFillsZeros",
             {1},
             [](CDWordArray& a) { a.SetAtGrow(4, 9); },
             {1, 0, 0, 0, 9}},
        Case{"SetAtGrowInsideOverwrites",
             {1, 2, 3},
             [](CDWordArray& a) { a.SetAtGrow(1, 7); },
             {1, 7, 3}},
        Case{"SetAtOverwrites", {1, 2, 3}, [](CDWordArray& a) { a.SetAt(2, 8); }, {1, 2, 8}},
        Case{"ElementAtIsAReference",
             {1, 2, 3},
             [](CDWordArray& a) {
                 // Writes through the returned references: 1 + 10 = 11 at index 0, and 20 at index
                 // 1.
                 a.ElementAt(0) += 10;
                 a[1] = 20;
             },
             {11, 20, 3}},
        Case{"InsertAtFrontShifts",
             {1, 2, 3},
             [](CDWordArray& a) { a.InsertAt(0, 9); },
             {9, 1, 2, 3}},
        Case{"InsertAtMiddleShifts",
             {1, 2, 3},
             [](CDWordArray& a) { a.InsertAt(1, 9); },
             {1, 9, 2, 3}},
        Case{"InsertAtCountAppends",
             {1, 2, 3},
             [](CDWordArray& a) { a.InsertAt(3, 9); },
             {1, 2, 3, 9}},
        Case{"InsertAtSeveralCopies",
             {1, 2},
             [](CDWordArray& a) { a.InsertAt(1, 5, 3); },
             {1, 5, 5, 5, 2}},
        Case{"InsertAtBeyondCountFillsZeros",
             {1},
             [](CDWordArray& a) { a.InsertAt(3, 9); },
             {1, 0, 0, 9}},
        Case{"RemoveAtFrontShifts", {1, 2, 3, 4}, [](CDWordArray& a) { a.RemoveAt(0); }, {2, 3, 4}},
        Case{
            "RemoveAtMiddleShifts", {1, 2, 3, 4}, [](CDWordArray& a) { a.RemoveAt(1); }, {1, 3, 4}},
        Case{"RemoveAtLast", {1, 2, 3, 4}, [](CDWordArray& a) { a.RemoveAt(3); }, {1, 2, 3}},
        Case{"RemoveAtSeveral", {1, 2, 3, 4, 5}, [](CDWordArray& a) { a.RemoveAt(1, 3); }, {1, 5}},
        Case{"RemoveAtNone", {1, 2}, [](CDWordArray& a) { a.RemoveAt(1, 0); }, {1, 2}},
        Case{"RemoveAtAll", {1, 2}, [](CDWordArray& a) { a.RemoveAt(0, 2); }, {}},
        Case{"SetSizeZeroEmpties", {1, 2, 3}, [](CDWordArray& a) { a.SetSize(0); }, {}},
        Case{"SetSizeNegativeEmpties", {1, 2, 3}, [](CDWordArray& a) { a.SetSize(-1); }, {}},
        Case{"SetSizeGrowsWithZeros", {1}, [](CDWordArray& a) { a.SetSize(3, 16); }, {1, 0, 0}},
        Case{"SetSizeShrinksFromTheBack",
             {1, 2, 3, 4},
             [](CDWordArray& a) { a.SetSize(2); },
             {1, 2}},
        Case{"RegrownElementsAreZeroNotStale",
             {1, 2, 3},
             [](CDWordArray& a) {
                 // The contents go from {1, 2, 3} to {1}, {1, 0, 0}, {0, 0} and {0, 0, 0, 4}.
                 // Neither the old 2 and 3 nor a value left behind by the shift may show up again.
                 a.SetSize(1);
                 a.FreeExtra();
                 a.SetSize(3);
                 a.RemoveAt(0);
                 a.SetAtGrow(3, 4);
             },
             {0, 0, 0, 4}},
        Case{"RemoveAllEmpties", {1, 2, 3}, [](CDWordArray& a) { a.RemoveAll(); }, {}},
        Case{"UsableAfterRemoveAll",
             {1, 2, 3},
             [](CDWordArray& a) {
                 // The array grows again from nothing: {0, 6} after SetAtGrow, then {5, 0, 6}.
                 a.RemoveAll();
                 a.SetAtGrow(1, 6);
                 a.InsertAt(0, 5);
             },
             {5, 0, 6}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(CDWordArrayTest, KeepsOrderThroughManyEdits) {
    // Against a vector doing the same edits.
    CDWordArray a;
    std::vector<DWORD> v;
    for (DWORD i = 0; i < 2000; ++i) {
        a.Add(i);
        v.push_back(i);
    }
    for (int i = 0; i < 500; ++i) {
        // Spreads the positions over the whole array. The size starts at 2000 and 167 of the 500
        // edits remove an element, so it cannot reach zero here, and at is a valid index for both
        // calls.
        int at = (i * 7919) % a.GetSize();
        if (i % 3 == 0) {
            a.RemoveAt(at);
            v.erase(v.begin() + at);
        } else {
            // Values from 100000 up differ from the initial 0 to 1999, so an inserted element
            // cannot be taken for an old one.
            a.InsertAt(at, DWORD(100000 + i));
            v.insert(v.begin() + at, DWORD(100000 + i));
        }
    }
    EXPECT_EQ(Contents(a), v);
    // The const reference selects the const forms of GetData and operator[].
    const CDWordArray& ca = a;
    ASSERT_NE(ca.GetData(), nullptr);
    EXPECT_EQ(ca.GetData()[10], v[10]);
    EXPECT_EQ(ca[11], v[11]);
}

TEST(CPtrArrayTest, HoldsPointersWithoutOwningThem) {
    int values[4] = {10, 20, 30, 40};
    {
        CPtrArray a;
        a.Add(&values[0]);
        a.Add(&values[2]);
        a.InsertAt(1, &values[1]);
        // The array holds three pointers, so writing at index 4 makes the size 5 and leaves null
        // at index 3.
        a.SetAtGrow(4, &values[3]);
        ASSERT_EQ(a.GetSize(), 5);
        EXPECT_EQ(a[0], &values[0]);
        EXPECT_EQ(a[1], &values[1]);
        EXPECT_EQ(a[2], &values[2]);
        EXPECT_EQ(a[3], nullptr);
        EXPECT_EQ(a[4], &values[3]);
        // Removes the null, which moves the last pointer from index 4 to 3.
        a.RemoveAt(3);
        EXPECT_EQ(*static_cast<int*>(a.GetAt(3)), 40);
    }
    // The pointees live on the stack: freeing one would be caught by the sanitizer.
    EXPECT_EQ(values[3], 40);
}

TEST(CPtrArrayTest, KnowsItsRuntimeClass) {
    CPtrArray p;
    CDWordArray d;
    EXPECT_TRUE(p.IsKindOf(RUNTIME_CLASS(CPtrArray)));
    EXPECT_TRUE(p.IsKindOf(RUNTIME_CLASS(CObject)));
    // The two array classes are not kinds of each other, though CPtrArray is a CObject.
    EXPECT_FALSE(p.IsKindOf(RUNTIME_CLASS(CDWordArray)));
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CDWordArray)));
    EXPECT_STREQ(d.GetRuntimeClass()->m_lpszClassName, "CDWordArray");
}

} // namespace
