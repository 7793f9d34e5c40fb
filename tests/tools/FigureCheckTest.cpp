/*
 * Feeds small figure files, held in memory as byte strings, to CheckFigureFile and compares the
 * findings it returns with a list kept beside the bytes. One parameterised test body serves the
 * whole table, so a new situation needs only a new CheckCase. The findings must come in the listed
 * order, with the exact line number and a text that contains the listed part. An empty list means
 * the file must pass without a finding.
 */
#include "FigureCheck.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pelmora::tool {
namespace {

// A file, and the findings expected for it: the line and a part of the text of each.
struct CheckCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::string>> expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name where
// it would otherwise dump the bytes of the object.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class FigureCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(FigureCheck, ReportsWhatTheReaderRepairsOrDrops) {
    const CheckCase& c = GetParam();
    const std::vector<Finding> findings = CheckFigureFile(c.bytes);
    // The sizes must agree before the loop below indexes both lists. The lambda runs only when
    // they differ and then lists the findings that did come.
    ASSERT_EQ(findings.size(), c.expected.size()) << [&] {
        std::string s;
        for (const Finding& f : findings)
            s += std::to_string(f.nLine) + ": " + f.text + "\n";
        return s;
    }();
    for (size_t i = 0; i < findings.size(); ++i) {
        EXPECT_EQ(findings[i].nLine, c.expected[i].first) << findings[i].text;
        EXPECT_NE(findings[i].text.find(c.expected[i].second), std::string::npos)
            << findings[i].text;
    }
}

const std::string kBegin = "BEGIN T2 40 0 0 0 -6 -14 6 10 2 0,-14 0,10\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FigureCheck,
    testing::Values(
        CheckCase{"CleanFile",
                  "// comment\n#DEFINE SIZE 20\n\r\n" + kBegin +
                      "cycle 0 -6 -10 6 2\r\nPOLYGON 1 2 0 0 1 1\nARC 0 1 2 3 4 5 6 7 8\nEND\n",
                  {}},
        CheckCase{"NulByteMidLine",
                  kBegin + std::string("LINE 0 1 0 0\0 1 1\n", 18) + "END\n",
                  {{2, "NUL byte at column 13: the reader ignores the 4 byte(s) after it"},
                   {2, "LINE has 4 of its 6 values"}}},
        CheckCase{"CarriageReturnsOnly",
                  "BEGIN A 1 0 0 0 0 0 1 1 0\rLINE 0 1 0 0 1 1\rEND\r",
                  {{1, "3 carriage return(s) without a line feed: the reader ends no line there"},
                   {1, "has no END"}}},
        CheckCase{"LineOf300Bytes",
                  kBegin + "LINE 0 1 0 0 1 1" + std::string(284, ' ') + "\nEND\n",
                  {{2, "line of 300 bytes: the reader cuts it after 254 and reads the rest as 1 "
                       "more line(s)"}}},
        CheckCase{"TenMegabyteLine",
                  kBegin + std::string(10 << 20, 'x') + "\nEND\n",
                  {{2, "line of 10485760 bytes"}, {2, "'xxxx"}}},
        CheckCase{"MissingEnd",
                  "\n" + kBegin + "LINE 0 1 0 0 1 1\n",
                  {{2, "the definition of T2 (code 40) has no END"}}},
        CheckCase{"RecordsCutShort",
                  kBegin + "LINE 0 1\nRECTANGLE\nCYCLE 0 1 2 3\nARC 1 2 3 4 5 6 7 8\nEND\n",
                  {{2, "LINE has 2 of its 6 values"},
                   {3, "RECTANGLE has 0 of its 5 values"},
                   {4, "CYCLE has 4 of its 5 values"},
                   {5, "ARC has 8 of its 9 values"}}},
        CheckCase{"CountsPromisingMore",
                  "BEGIN T 40 0 0 0 -6 -14 6 10 2 0,-14\nPOLYGON 1 4 0 0 9\nPOLYGON 0 -3\n"
                  "POLYGON 1\nEND\n",
                  {{1, "BEGIN promises 2 focus point(s), the line holds 1"},
                   {2, "POLYGON promises 4 point(s), the line holds 1 and a lone x"},
                   {3, "POLYGON count -3: the reader stores 0 points"},
                   {4, "POLYGON has 1 of its 2 values"}}},
        CheckCase{
            "Utf8Text", "BEGIN 断路器 1 0 0 0 0 0 1 1 0\nEND\n", {{1, "text in UTF-8, not GBK"}}},
        CheckCase{"GbkTextIsFine", "BEGIN \xB6\xCF\xC2\xB7\xC6\xF7 1 0 0 0 0 0 1 1 0\nEND\n", {}},
        CheckCase{"KeywordsOutOfPlace",
                  kBegin + "BEGIN X 1 0 0 0 0 0 1 1 0\n#DEFINE A 1\nEND\nLINE 0 1 0 0 1 1\n"
                           "#DEFINE B\n",
                  {{2, "'BEGIN' is not allowed inside a definition"},
                   {3, "'#DEFINE' is not allowed inside a definition"},
                   {5, "'LINE' outside a definition: the reader skips the line"},
                   {6, "#DEFINE without a name and a value"}}},
        CheckCase{"CodesCutAndRepeated",
                  "BEGIN A 65576 0 0 0 0 0 1 1 0\nEND\nBEGIN B 40 0 0 0 0 0 1 1 0\nEND\n",
                  {{1, "type code 65576 is cut to 40"},
                   {3, "code 40 was defined on line 1: the reader keeps only this later figure"}}},
        CheckCase{"IncompleteBeginEndsTheRead",
                  kBegin + "END\nBEGIN A 1 0 0 0 0 0 1 1\nLINE\nBEGIN B 2\n",
                  {{3, "BEGIN has 9 of its 10 fields: the reader drops every figure loaded so "
                       "far and reads no further"}}}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

} // namespace
} // namespace pelmora::tool
