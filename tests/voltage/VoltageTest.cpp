#include "voltage/Voltage.h"
#include "platform/File.h"

#include "Support.h"

#include <cmath>
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

using pelmora::test::ReadBytes;
using pelmora::test::TempDir;
using pelmora::test::WriteBytes;

// A comparison with NaN is false, so the cases that use it show which way round the search tests
// each limit.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// An array of rows from (upper, lower) pairs, each with its index as colour.
struct Rows {
    explicit Rows(std::initializer_list<std::pair<float, float>> spans) {
        COLORREF cr = 0;
        for (auto [upper, lower] : spans) {
            auto* p = new CVoltage;
            p->m_fUpper = upper;
            p->m_fLower = lower;
            p->m_crColor = cr++;
            array.Add(p);
        }
    }
    CVoltageArray array;
};

// The default span is 0 to 0, the same span the NewRow cases of CoverTest put to the search.
TEST(CVoltageTest, NewRowHasDefaults) {
    CVoltage v;
    EXPECT_EQ(v.m_fUpper, 0.0f);
    EXPECT_EQ(v.m_fLower, 0.0f);
    EXPECT_EQ(v.m_crColor, 0u);
    EXPECT_EQ(v.m_nWidth, 1);
}

// One row's limits, the voltage looked up and whether that row must be found.
struct CoverCase {
    const char* name;
    float upper, lower, voltage;
    bool covered;
};

// By name: the struct's padding bytes are never printed.
void PrintTo(const CoverCase& c, std::ostream* os) {
    *os << c.name;
}

class CoverTest : public testing::TestWithParam<CoverCase> {};

// The tolerance is formed in double precision from the single-precision 0.1, so the
// single-precision rounding of the voltage decides the near misses. The row is alone, and at
// each place of a table of five, the others covering nothing (a NaN upper limit), so that the
// search's block of four rows decides it as well as its single rows.
TEST_P(CoverTest, FindVoltageUsesTheWidenedTolerance) {
    const CoverCase& c = GetParam();
    Rows rows{{c.upper, c.lower}};
    EXPECT_EQ(rows.array.FindVoltage(c.voltage) != nullptr, c.covered);
    for (int nAt = 0; nAt < 5; ++nAt) {
        CVoltageArray table;
        for (int k = 0; k < 5; ++k) {
            auto* p = new CVoltage;
            p->m_fUpper = k == nAt ? c.upper : kNaN;
            p->m_fLower = k == nAt ? c.lower : 0;
            table.Add(p);
        }
        EXPECT_EQ(table.FindVoltage(c.voltage), c.covered ? table.GetAt(nAt) : nullptr)
            << "row " << nAt << " of 5";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverTest,
    testing::Values(CoverCase{"NewRowCoversMinusTolerance", 0, 0, -0.1f, true},
                    CoverCase{"NewRowCoversPlusTolerance", 0, 0, 0.1f, true},
                    CoverCase{"NewRowCoversInside", 0, 0, 0.05f, true},
                    CoverCase{"NewRowMissesBeyond", 0, 0, 0.11f, false},
                    CoverCase{"Lower10Misses9_9", 20, 10, 9.9f, false},
                    CoverCase{"Lower35Covers34_9", 110, 35, 34.9f, true},
                    CoverCase{"Upper10Misses10_1", 10, 5, 10.1f, false},
                    CoverCase{"Upper110Covers110_1", 110, 66, 110.1f, true},
                    // An upper limit formed in single precision would cover these.
                    CoverCase{"Upper220Misses220_1", 220, 110, 220.1f, false},
                    CoverCase{"Upper330Misses330_1", 330, 220, 330.1f, false},
                    CoverCase{"Upper500Misses500_1", 500, 330, 500.1f, false},
                    CoverCase{"NaNVoltageCoveredByNone", 110, 66, kNaN, false},
                    CoverCase{"NaNUpperCoversNothing", kNaN, 0, 5, false},
                    CoverCase{"NaNLowerCoversBelowUpper", 10, kNaN, -1000, true},
                    CoverCase{"NaNLowerStopsAboveUpper", 10, kNaN, 10.2f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CVoltageArrayTest, EmptyArrayFindsNothing) {
    CVoltageArray a;
    CVoltage v;
    EXPECT_EQ(a.Find(&v), -1);
    EXPECT_EQ(a.FindVoltage(0.0f), nullptr);
    EXPECT_EQ(a.FindVoltage(10.0f, 0.0f, nullptr), nullptr);
}

// The value 35 lies in both rows and the lower index is returned. A copy with equal fields is not
// found, since Find goes by address.
TEST(CVoltageArrayTest, FirstOfTouchingRowsWinsAndFindComparesPointers) {
    Rows rows{{35, 10}, {110, 35}};
    EXPECT_EQ(rows.array.FindVoltage(35.0f), rows.array.GetAt(0));
    EXPECT_EQ(rows.array.FindVoltage(50.0f), rows.array.GetAt(1));
    EXPECT_EQ(rows.array.Find(rows.array.GetVoltage(1)), 1);
    CVoltage same = *rows.array.GetVoltage(1);
    EXPECT_EQ(rows.array.Find(&same), -1);
}

// Rows 0..n-1 where row k covers 0 to 10k+5: a voltage of 10j+1 is covered by row j and by
// every row after it, so the search must stop at j wherever j falls among the rows it reads
// together; 10n+1 is covered by none.
TEST(CVoltageArrayTest, TheFirstCoveringRowWinsAtEveryPositionAndTableLength) {
    for (int n = 1; n <= 11; ++n) {
        CVoltageArray a;
        for (int k = 0; k < n; ++k) {
            auto* p = new CVoltage;
            // The lower limit keeps the constructor's 0, which makes the rows overlap.
            p->m_fUpper = float(10 * k + 5);
            a.Add(p);
        }
        // With n = 3 the upper limits are 5, 15 and 25: 11 is beyond row 0 and must give row 1,
        // although row 2 covers it too.
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(a.FindVoltage(float(10 * j + 1)), a.GetAt(j)) << n << " rows, row " << j;
        EXPECT_EQ(a.FindVoltage(float(10 * n + 1)), nullptr) << n << " rows";
    }
}

// A host that grows the array through the base's SetAtGrow leaves null slots between rows. The
// search reads no row beyond the one that covers the voltage, so the nulls behind it are never
// touched.
TEST(CVoltageArrayTest, TheSearchStopsAtTheCoveringRowBeforeTheNullSlotsBehindIt) {
    CVoltageArray a;
    auto* pFirst = new CVoltage;
    pFirst->m_fUpper = 110.0f;
    pFirst->m_fLower = 35.0f;
    a.SetAtGrow(0, pFirst);
    a.SetAtGrow(4, new CVoltage);
    ASSERT_EQ(a.GetSize(), 5);
    ASSERT_EQ(a.GetAt(1), nullptr);
    for (float v : {35.0f, 66.0f, 110.0f})
        EXPECT_EQ(a.FindVoltage(v), pFirst) << v << " kV";
}

// The row's span comes first, then the candidate span that is searched for.
struct OverlapCase {
    const char* name;
    float rowUpper, rowLower;
    float upper, lower;
    bool overlaps;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of OverlapCase.
void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class OverlapTest : public testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapTest, FindVoltageBySpan) {
    const OverlapCase& c = GetParam();
    Rows rows{{c.rowUpper, c.rowLower}};
    // The null third argument leaves no row out of the search.
    CVoltage* pFound = rows.array.FindVoltage(c.upper, c.lower, nullptr);
    EXPECT_EQ(pFound, c.overlaps ? rows.array.GetVoltage(0) : nullptr);
}

// Touching counts on one side only: a candidate 10 to 0 meets the row 20 to 10, but a candidate 20
// to 10 does not meet the row 10 to 0. This lets a span start where a row ends. A single value
// against an equal single value is no overlap either.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlapTest,
    testing::Values(OverlapCase{"CandidateAboveTouchingRow", 10, 0, 20, 10, false},
                    OverlapCase{"CandidateBelowTouchingRow", 20, 10, 10, 0, true},
                    OverlapCase{"EqualSpan", 110, 66, 110, 66, true},
                    OverlapCase{"Inside", 110, 66, 100, 70, true},
                    OverlapCase{"Containing", 110, 66, 220, 35, true},
                    OverlapCase{"Disjoint", 110, 66, 35, 10, false},
                    OverlapCase{"SingleValueTwice", 110, 110, 110, 110, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows have equal spans, so only the pointer tells them apart: leaving out row 0 must still
// find row 1.
TEST(CVoltageArrayTest, OverlapLeavesOutTheRowItselfOnly) {
    Rows rows{{110, 66}, {110, 66}};
    CVoltage* p0 = rows.array.GetVoltage(0);
    EXPECT_EQ(rows.array.FindVoltage(110, 66, p0), rows.array.GetVoltage(1));
    Rows one{{110, 66}};
    EXPECT_EQ(one.array.FindVoltage(110, 66, one.array.GetVoltage(0)), nullptr);
}

// Writes the row to a file through an archive and returns the bytes.
std::vector<unsigned char> RecordBytes(CVoltage& v, const TempDir& dir) {
    std::string path = dir.File("record");
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        v.Serialize(ar);
        // The archive buffers its output, so it is closed while the file is still open; the end of
        // the block then closes the file before it is read back.
        ar.Close();
    }
    return ReadBytes(path);
}

// Uses the same file name as RecordBytes, so a caller keeps the stored bytes in its vector, not in
// the file.
CVoltage ReadRecord(const std::vector<unsigned char>& bytes, const TempDir& dir) {
    std::string path = dir.File("record");
    WriteBytes(path, bytes);
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CVoltage v;
    v.Serialize(ar);
    return v;
}

TEST(CVoltageTest, RecordIsFourteenLittleEndianBytes) {
    TempDir dir;
    CVoltage v;
    v.m_fUpper = 110.0f;
    v.m_fLower = 66.0f;
    v.m_crColor = 0x0000FF;
    v.m_nWidth = 2;
    // Offsets 0, 4, 8 and 12: three fields of four bytes and one of two make 14. 110.0f is
    // 0x42DC0000, stored low byte first.
    std::vector<unsigned char> expected = {0x00, 0x00, 0xDC, 0x42, // upper 110.0
                                           0x00, 0x00, 0x84, 0x42, // lower 66.0
                                           0xFF, 0x00, 0x00, 0x00, // colour
                                           0x02, 0x00};            // width
    EXPECT_EQ(RecordBytes(v, dir), expected);
    CVoltage back = ReadRecord(expected, dir);
    EXPECT_EQ(back.m_fUpper, 110.0f);
    EXPECT_EQ(back.m_fLower, 66.0f);
    EXPECT_EQ(back.m_crColor, 0x0000FFu);
    EXPECT_EQ(back.m_nWidth, 2);
}

TEST(CVoltageTest, WidthKeepsItsLow16BitsAndReadsBackUnsigned) {
    TempDir dir;
    CVoltage v;
    v.m_nWidth = 70000;
    std::vector<unsigned char> bytes = RecordBytes(v, dir);
    // 70000 - 65536 = 4464, put together from the two width bytes, low byte first.
    EXPECT_EQ(bytes[12] | (bytes[13] << 8), 4464);
    EXPECT_EQ(ReadRecord(bytes, dir).m_nWidth, 4464);
    // 0xFFFF would come back as -1 if the width were read as a signed 16-bit value.
    bytes[12] = bytes[13] = 0xFF;
    EXPECT_EQ(ReadRecord(bytes, dir).m_nWidth, 65535);
}

TEST(CVoltageTest, ShortRecordRaisesEndOfFile) {
    TempDir dir;
    std::string path = dir.File("short");
    // Thirteen bytes: the second byte of the width is missing.
    WriteBytes(path,
               {0x00, 0x00, 0xDC, 0x42, 0x00, 0x00, 0x84, 0x42, 0xFF, 0x00, 0x00, 0x00, 0x02});
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CVoltage v;
    // Stays -1 if nothing is thrown, which then fails the comparison below.
    int nCause = -1;
    try {
        v.Serialize(ar);
    } catch (CArchiveException* e) {
        nCause = e->m_cause;
        // MFC exceptions are thrown as pointers, and the handler that ends them frees them with
        // Delete.
        e->Delete();
    }
    EXPECT_EQ(nCause, CArchiveException::endOfFile);
    EXPECT_EQ(v.m_fUpper, 110.0f); // the fields read before the end stay changed
}

} // namespace
