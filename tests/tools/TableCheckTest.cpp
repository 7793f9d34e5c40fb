/*
 * Tests the check of a voltage-range table at two levels. The parameterised cases build a document
 * in memory, pass it to CheckTable and compare the findings as text. The command tests save a
 * table to a temporary folder, run RunColors with --check on it and compare the captured output
 * and the status. Both levels fill their documents from the same plain rows.
 */
#include "TableCheck.h"
#include "Commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace pelmora::tool {
namespace {

// NaN compares false with every number, so a lower-above-upper comparison alone would let such a
// limit through; the cases expect a message of its own for it.
const float kNaN = std::nanf("");

struct Row {
    float fLower, fUpper;
    int nWidth;
};

// A table in the file's order, and the findings expected for it as colors --check prints them
// after the file's name, a refused one marked with "!".
struct TableCase {
    // Becomes the end of the gtest name, so it must be unique and hold only letters and digits.
    const char* name;
    std::vector<Row> rows;
    std::vector<std::string> expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of TableCase.
void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

void Fill(CVoltDoc& doc, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        // Nothing here deletes the object: it is handed to the document's list, which still needs
        // it after Fill returns.
        auto* p = new CVoltage;
        p->m_fLower = r.fLower;
        p->m_fUpper = r.fUpper;
        p->m_nWidth = r.nWidth;
        doc.m_voltages.Add(p);
    }
}

class TableCheckTest : public testing::TestWithParam<TableCase> {};

TEST_P(TableCheckTest, FindsWhatTheDialogsRefuseOrSetRight) {
    const TableCase& c = GetParam();
    CVoltDoc doc;
    Fill(doc, c.rows);
    std::vector<std::string> found;
    for (const TableFinding& f : CheckTable(doc))
        found.push_back(std::string(f.bRefused ? "!" : "") + "range " + std::to_string(f.nRange) +
                        (f.field.empty() ? "" : "." + f.field) + ": " + f.text);
    // Comparing whole vectors also fails on an extra finding or a different order.
    EXPECT_EQ(found, c.expected);
}

// In the Overlap case 100-230 meets both 220-500 and 35-110, yet one finding is expected, naming
// range 0. In the last case the 10 kV row of width 3 is held against the next upper limit, 110 kV
// with width 2; that row and the 500 kV one, both of width 2, pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableCheckTest,
    testing::Values(
        TableCase{"OrderedTableHasNone", {{220, 500, 4}, {35, 110, 2}, {0.4f, 10, 1}}, {}},
        // The lower range of two that touch goes in first, then the higher passes.
        TableCase{
            "TouchingRangesPassInEitherOrder", {{35, 110, 2}, {10, 35, 1}, {110, 220, 3}}, {}},
        TableCase{"EqualSingleVoltagesPass", {{110, 110, 2}, {110, 110, 2}}, {}},
        TableCase{"Overlap",
                  {{220, 500, 4}, {35, 110, 2}, {100, 230, 3}},
                  {"!range 2: 100-230 kV overlaps range 0, 220-500 kV"}},
        TableCase{"ASingleVoltageInsideARange",
                  {{35, 110, 2}, {66, 66, 2}},
                  {"!range 1: 66-66 kV overlaps range 0, 35-110 kV"}},
        TableCase{"ReversedAndNaNLimits",
                  {{220, 110, 2}, {kNaN, 10, 1}, {0, kNaN, 1}},
                  {"!range 0.lower: the lower limit 220 kV is above the upper limit 110 kV",
                   "!range 1.lower: the lower limit is not a number",
                   "!range 2.upper: the upper limit is not a number"}},
        TableCase{"WidthsOutsideTheDialogsList",
                  {{220, 500, 9}, {35, 110, -1}},
                  {"!range 0.width: the width 9 is outside 0 to 5",
                   "!range 1.width: the width -1 is outside 0 to 5"}},
        // The rows as the list shows them: 220-500, 35-110, 0.4-10, whatever the file's order.
        TableCase{"WidthOrderByUpperLimit",
                  {{0.4f, 10, 3}, {220, 500, 2}, {35, 110, 2}},
                  {"range 0.width: the width 3 is wider than the 2 of range 2 (35-110 kV) above "
                   "it"}}),
    [](const testing::TestParamInfo<TableCase>& info) { return info.param.name; });

// colors --check on files: each finding after the file's name, the count, and the status.
class ColorsCheckCommand : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char dir[] = "/tmp/pelmora-colors-check-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The table with two colours of the bundled colour-blind-safe table, which its colour
    // check passes, so that only the findings of the ranges show.
    std::string Save(const std::vector<Row>& rows) {
        // The path is the same on every call, so a second Save replaces the first table.
        const std::string path = m_dir + "/table.Fig";
        CVoltDoc doc;
        Fill(doc, rows);
        // Rows 0 and 1 are coloured by index, so callers must pass at least two.
        doc.m_voltages.GetVoltage(0)->m_crColor = RGB(0x00, 0x72, 0xB2);
        doc.m_voltages.GetVoltage(1)->m_crColor = RGB(0xB0, 0x4C, 0x00);
        doc.m_crDCColor = RGB(0x00, 0x3F, 0x66);
        doc.m_crDefColor = RGB(0x00, 0x00, 0x00);
        doc.SetPathName(path.c_str());
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(doc.SaveVoltDoc());
        return path;
    }
    int Run(const std::string& file, std::string& out, std::string& err) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int nStatus = RunColors({"--check", file});
        // Fetching the text also ends the capture, so both streams must be fetched before Run can
        // be called again.
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return nStatus;
    }

    std::string m_dir;
};

TEST_F(ColorsCheckCommand, PrintsEachFindingAndFailsWhenThereIsOne) {
    std::string out, err;
    const std::string clean = Save({{220, 500, 4}, {35, 110, 2}});
    EXPECT_EQ(Run(clean, out, err), 0);
    EXPECT_EQ(out, clean + ": 0 finding(s)\n");
    // Must follow the run on the clean table, whose file it overwrites. Width 2 below width 1
    // gives one finding, and 100 kV lying under 110 kV gives the other.
    const std::string bad = Save({{35, 110, 2}, {100, 220, 1}});
    EXPECT_EQ(Run(bad, out, err), 1);
    EXPECT_EQ(out, bad +
                       ": range 0: the width 2 is wider than the 1 of range 1 (100-220 kV) "
                       "above it\n" +
                       bad + ": range 1: 100-220 kV overlaps range 0, 35-110 kV\n" + bad +
                       ": 2 finding(s)\n");
    EXPECT_EQ(err, "");
}

TEST_F(ColorsCheckCommand, AFileItCannotReadFailsWithTheLibrarysReason) {
    std::string out, err;
    const std::string missing = m_dir + "/none.Fig";
    EXPECT_EQ(Run(missing, out, err), 1);
    EXPECT_EQ(out, "");
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // wording of the reason open.
    EXPECT_EQ(err.rfind("pelmora: " + missing + ": cannot read it as a voltage-colour file: \"", 0),
              0u)
        << err;
}

} // namespace
} // namespace pelmora::tool
