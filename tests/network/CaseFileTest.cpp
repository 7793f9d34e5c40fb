// The MATPOWER case reader: the format's liberties, damaged files with the line of their fault,
// and what it finds in every public case beside the repository.
#include "Case.h"
#include "Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string_view>

namespace pelmora::network {
namespace {

using namespace std::string_view_literals;

const std::string kCases = PELMORA_CASES_DIR "/";

// The head of every fixture below: lines 1 and 2.
constexpr std::string_view kHead = "function mpc = t\nmpc.version = '2';\n";

std::string Fixture(std::string_view body) {
    return std::string(kHead) + std::string(body);
}

// Two buses, one generator and one line; each case below spoils one thing. Rows start on the
// line given in the comment.
const char kBuses[] = "mpc.bus = [\n"                                 // 3
                      "1 3 0 0 0 0 1 1 0 138 1 1.1 0.9;\n"            // 4
                      "2 1 10 5 0 0 1 1 0 138 1 1.1 0.9;\n"           // 5
                      "];\n";                                         // 6
const char kGen[] = "mpc.gen = [\n"                                   // 7
                    "1 10 0 10 -10 1 100 1 50 0;\n"                   // 8
                    "];\n";                                           // 9
const char kBranch[] = "mpc.branch = [\n"                             // 10
                       "1 2 0.01 0.1 0 100 100 100 0 0 1 -360 360;\n" // 11
                       "];\n";                                        // 12

struct Case_ {
    const char* name;
    std::string text;
    int nLine;
    const char* message; // a part of the message
};

void PrintTo(const Case_& c, std::ostream* os) {
    *os << c.name;
}

std::string CaseName(const testing::TestParamInfo<Case_>& info) {
    return info.param.name;
}

std::string Replace(std::string s, std::string_view from, std::string_view to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

const std::string kGood = Fixture(std::string(kBuses) + kGen + kBranch);

const Case_ kDamaged[] = {
    {"MatrixNeverClosed", Fixture("mpc.bus = [\n1 3 0 0 0 0 1 1 0 138 1 1.1 0.9;\n"), 3,
     "the matrix mpc.bus opened here is never closed"},
    {"MatrixRunsIntoTheNextField", Replace(kGood, "];\nmpc.gen", "mpc.gen"), 3,
     "is not closed before line 6"},
    {"RowWithTooFewColumns", Replace(kGood, "2 1 10 5 0 0 1 1 0 138 1 1.1 0.9", "2 1 10 5 0 0"), 5,
     "this row has 6 column(s); at least 10 are needed"},
    {"RowsOfDifferentWidths", Replace(kGood, "1 1.1 0.9;\n2", "1 1.1;\n2"), 5,
     "this row has 13 columns, the rows above 12"},
    {"NotANumber", Replace(kGood, "1 10 0 10 -10", "1 10 O 10 -10"), 8, "'O' is not a number"},
    {"LoneMinusSign", Replace(kGood, "1 10 0 10 -10", "1 10 0 10 - 10"), 8, "'-' is not a number"},
    {"GeneratorAtAnAbsentBus", Replace(kGood, "1 10 0 10 -10", "3 10 0 10 -10"), 8,
     "a generator at bus 3, which mpc.bus does not have"},
    {"BranchAtAnAbsentBus", Replace(kGood, "1 2 0.01", "1 7 0.01"), 11,
     "a branch at bus 7, which mpc.bus does not have"},
    {"BranchToItself", Replace(kGood, "1 2 0.01", "2 2 0.01"), 11, "from bus 2 to itself"},
    {"BusNumberTwice", Replace(kGood, "2 1 10 5", "1 1 10 5"), 5,
     "bus 1 is given twice; first on line 4"},
    {"BusNumberNotWhole", Replace(kGood, "2 1 10 5", "2.5 1 10 5"), 5,
     "the bus number (column 1) is not a whole number"},
    {"BusNumberZero", Replace(kGood, "2 1 10 5", "0 1 10 5"), 5, "is not a positive"},
    {"NegativeBaseVoltage", Replace(kGood, "0 138 1 1.1 0.9;\n2", "0 -138 1 1.1 0.9;\n2"), 4,
     "outside 0 to 100000 kV"},
    {"BaseVoltageNotANumber", Replace(kGood, "0 138 1 1.1 0.9;\n2", "0 NaN 1 1.1 0.9;\n2"), 4,
     "the base voltage (column 10) is not a finite number"},
    {"BusMatrixTwice", kGood + kBuses, 13,
     "mpc.bus is given a second time; the first is on line 3"},
    {"NoBusMatrix", Fixture(kGen), 0, "no bus matrix mpc.bus"},
    {"EmptyBusMatrix", Fixture("mpc.bus = [];\n"), 3, "mpc.bus holds no bus"},
    {"Version1", Replace(kGood, "'2'", "'1'"), 2, "version '1'; only version 2 is read"},
    {"NotACaseFile", "mpc.bus = [1 3 0 0 0 0 1 1 0 138];\n", 0, "not a MATPOWER case file"},
    {"QuoteLeftOpen", kGood + "mpc.bus_name = {\n'one';\n'two\n};\n", 15,
     "a quoted text runs to the end of the line"},
    {"NamesForTooFewBuses", kGood + "mpc.bus_name = {\n'one';\n};\n", 13,
     "mpc.bus_name has 1 name(s) for 2 buses"},
    {"NameNotQuoted", kGood + "mpc.bus_name = { 'one'; two };\n", 13, "'two' is not a quoted"},
    {"CellNeverClosed", kGood + "mpc.bus_name = {\n'one';\n'two';\n", 13, "never closed"},
    {"SkippedFieldNeverClosed", kGood + "mpc.gencost = [\n2 0 0 3 0.1 10 0;\n", 13,
     "the [ opened here is never closed"},
    {"BusIsNotAMatrix", Fixture("mpc.bus = 5;\n"), 3, "mpc.bus is not a matrix"},
    {"SomethingAfterTheMatrix", Replace(kGood, "];\nmpc.gen", "] x;\nmpc.gen"), 6,
     "unexpected 'x' after the value of mpc.bus"},
    {"BadBaseMva", Fixture("mpc.baseMVA = -1;\n") + kBuses, 3, "positive number"},
    // A NUL byte is not a blank: the word that holds it is not a number.
    {"NulInsideANumber", Replace(kGood, "1 10 0 10", "1 10\0000 10"sv), 8, "is not a number"},
};

class DamagedCaseTest : public testing::TestWithParam<Case_> {};

TEST_P(DamagedCaseTest, GivesTheLineAndWhatIsWrong) {
    Error error;
    EXPECT_FALSE(ParseCase(GetParam().text, error));
    EXPECT_EQ(error.nLine, GetParam().nLine) << error.message;
    EXPECT_NE(error.message.find(GetParam().message), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(Reader, DamagedCaseTest, testing::ValuesIn(kDamaged), CaseName);

TEST(CaseFileTest, TheFixtureItselfIsGood) {
    Error error;
    const std::optional<Case> c = ParseCase(kGood, error);
    ASSERT_TRUE(c) << error.nLine << ": " << error.message;
    EXPECT_EQ(c->buses.size(), 2u);
    EXPECT_EQ(c->generators.size(), 1u);
    EXPECT_EQ(c->branches.size(), 1u);
}

// The title is the first comment line with words in it: rules of '%' alone above it are passed
// over, not read past their end.
TEST(CaseFileTest, RulesOfPercentSignsAboveTheTitleArePassedOver) {
    Error error;
    const size_t end = kGood.find('\n') + 1;
    const std::optional<Case> c = ParseCase(
        kGood.substr(0, end) + "%%%%%%%%\n%%\n%   Ruled off.\n" + kGood.substr(end), error);
    ASSERT_TRUE(c) << error.nLine << ": " << error.message;
    EXPECT_EQ(c->title, "Ruled off.");
}

// A number too small for a double is 0, as MATLAB reads it; one too large is an infinity,
// which a column the diagram reads refuses, as a word with more after the number is refused.
TEST(CaseFileTest, NumbersBeyondADoubleAreZeroOrInfinity) {
    Error error;
    const std::optional<Case> c =
        ParseCase(Replace(kGood, "2 1 10 5 0 0", "2 1 0.0001e-400 -1e-999 0 0"), error);
    ASSERT_TRUE(c) << error.nLine << ": " << error.message;
    EXPECT_EQ(c->buses[1].dPd, 0.0);
    EXPECT_EQ(c->buses[1].dQd, 0.0);
    EXPECT_FALSE(ParseCase(Replace(kGood, "2 1 10 5 0 0", "2 1 10 5 0 12345e999"), error));
    EXPECT_NE(error.message.find("is not a finite number"), std::string::npos) << error.message;
    EXPECT_FALSE(ParseCase(Replace(kGood, "2 1 10 5", "2 1 1e999x 5"), error));
    EXPECT_EQ(error.message, "mpc.bus: '1e999x' is not a number");
}

// What the format allows and real files do: comments after rows, rows continued with '...',
// several rows on a line, commas, tabs, sparse unsorted numbers, names with blanks and quotes,
// and fields the diagram does not read, with brackets and '%' inside their quoted texts.
TEST(CaseFileTest, TheFormatsLibertiesAreRead) {
    Error error;
    const std::optional<Case> c =
        ParseCase("function mpc = case_liberties\n"
                  "%CASE_LIBERTIES  A case of every liberty.\n"
                  "%   More text.\n"
                  "mpc.version = '2';\n"
                  "mpc.baseMVA = 100;\n"
                  "mpc.bus = [ % a comment after the bracket\n"
                  "\t907\t2\t0\t0\t0\t0\t1\t1\t0\t345\t1\t1.1\t0.9;  % a comment after a row\n"
                  "  12 1 30 0 0 19 2 1 0 ...  the rest comes below\n"
                  "     0 1 1.1 0.9; 5, 1, 0, 2, 0, -7, 2, 1, 0, 0, 1, 1.1, 0.9\n"
                  "];\n"
                  "mpc.gen = [907 100 0 10 -10 1 100 0 50 0];\n"
                  "mpc.gencost = [\n\t2 0 0 3 0.1 10 0;\n];\n"
                  "mpc.genfuel = { 'coal]'; '%no comment' };\n"
                  "mpc.branch = [\n"
                  "907 12 0 0.1 0 0 0 0 0.98 0 1 -360 360;\n"
                  "12 5 0 0.1 0 0 0 0 0 0 0 -360 360;\n"
                  "5 12 0 0.1 0 0 0 0 1 0 1 -360 360;\n"
                  "];\n"
                  "mpc.bus_name = {\n'NORTH 345';\n'It''s here';\n'SOUTH'\n};\n",
                  error);
    ASSERT_TRUE(c) << error.nLine << ": " << error.message;
    EXPECT_EQ(c->name, "case_liberties");
    EXPECT_EQ(c->title, "A case of every liberty.");
    ASSERT_EQ(c->buses.size(), 3u);
    EXPECT_EQ(c->buses[0].nNumber, 907);
    EXPECT_EQ(c->buses[1].nNumber, 12);
    EXPECT_EQ(c->buses[1].nLine, 8);
    EXPECT_EQ(c->buses[1].fBaseKv, 0.0f); // its tenth column is on the continued line
    EXPECT_EQ(c->buses[1].dBs, 19);
    EXPECT_TRUE(c->buses[1].HasLoad());
    EXPECT_EQ(c->buses[2].nNumber, 5);
    EXPECT_EQ(c->buses[2].nLine, 9);
    EXPECT_EQ(c->buses[1].name, "It's here");
    ASSERT_EQ(c->generators.size(), 1u);
    EXPECT_FALSE(c->generators[0].bInService);
    EXPECT_EQ(c->generators[0].iBus, 0u);
    ASSERT_EQ(c->branches.size(), 3u);
    EXPECT_EQ(c->branches[0].iTo, 1u);
    EXPECT_TRUE(c->IsTransformer(c->branches[0]));  // 345 kV to no base voltage, tap 0.98
    EXPECT_FALSE(c->IsTransformer(c->branches[1])); // both at 0 kV, tap 0
    EXPECT_FALSE(c->IsTransformer(c->branches[2])); // a tap of 1 alone is a line
    EXPECT_FALSE(c->branches[1].bInService);
}

TEST(CaseFileTest, TransformersAreFoundByVoltageTapAndShift) {
    Error error;
    std::optional<Case> c = ParseCase(kGood, error);
    ASSERT_TRUE(c) << error.message;
    Branch& b = c->branches[0];
    EXPECT_FALSE(c->IsTransformer(b));
    b.dTap = 1.05;
    EXPECT_TRUE(c->IsTransformer(b)); // same voltage on both sides, a real tap
    b.dTap = 1;
    b.dShift = -3;
    EXPECT_TRUE(c->IsTransformer(b));
}

TEST(CaseFileTest, ReadReportsFileAndLine) {
    std::string error;
    EXPECT_FALSE(ReadCaseFile("/no/such/case.m", error));
    EXPECT_EQ(error, "/no/such/case.m: cannot open the file");
    test::TempDir dir;
    EXPECT_FALSE(ReadCaseFile(dir.File(""), error)); // a folder is not read
    test::WriteText(dir.File("bad.m"), Replace(kGood, "1 2 0.01", "1 7 0.01"));
    EXPECT_FALSE(ReadCaseFile(dir.File("bad.m"), error));
    EXPECT_EQ(error, dir.File("bad.m") + ":11: mpc.branch: a branch at bus 7, which mpc.bus does "
                                         "not have");
    EXPECT_EQ(FormatError("a.m", Error{0, "bad"}), "a.m: bad");
}

// Every public case: what the reader finds, counted independently of it.
struct PublicCase {
    const char* file;
    size_t nBuses, nBranches, nGenerators, nTransformers;
    std::set<float> levels;
};

const PublicCase kPublic[] = {
    {"case9", 9, 9, 3, 0, {345}},
    {"case14", 14, 20, 5, 3, {0}},
    {"case30", 30, 41, 6, 0, {135}},
    {"case118", 118, 186, 54, 11, {345, 161, 138}},
    {"case300",
     300,
     411,
     69,
     128,
     {345, 230, 138, 115, 86, 66, 27, 20, 16.5f, 13.8f, 6.6f, 2.3f, 0.6f}},
    {"case_ACTIVSg2000", 2000, 3206, 544, 847, {500, 230, 161, 115, 24, 22, 20, 18, 13.8f, 13.2f}},
    {"case2868rte", 2868, 3808, 600, 800, {380, 225, 150, 63, 45, 24, 21, 20, 19, 18,
                                           17,  15,  14,  13, 12, 11, 10, 5,  4,  3}},
};

class PublicCaseTest : public testing::TestWithParam<PublicCase> {};

TEST_P(PublicCaseTest, IsReadWhole) {
    const PublicCase& p = GetParam();
    const std::string path = kCases + p.file + ".m";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not beside the repository";
    std::string error;
    const std::optional<Case> c = ReadCaseFile(path, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->name, p.file);
    EXPECT_FALSE(c->title.empty());
    EXPECT_EQ(c->buses.size(), p.nBuses);
    EXPECT_EQ(c->branches.size(), p.nBranches);
    EXPECT_EQ(c->generators.size(), p.nGenerators);
    size_t nTransformers = 0;
    for (const Branch& b : c->branches)
        nTransformers += c->IsTransformer(b);
    EXPECT_EQ(nTransformers, p.nTransformers);
    std::set<float> levels;
    for (const Bus& b : c->buses)
        levels.insert(b.fBaseKv);
    EXPECT_EQ(levels, p.levels);
}

INSTANTIATE_TEST_SUITE_P(Reader, PublicCaseTest, testing::ValuesIn(kPublic),
                         [](const testing::TestParamInfo<PublicCase>& info) {
                             return std::string(info.param.file);
                         });

} // namespace
} // namespace pelmora::network
