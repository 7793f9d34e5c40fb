/*
 * Drives the symbol file loader over small files written to a temporary directory and compares
 * what it leaves behind: registered figures, their word streams, message boxes, the wait cursor
 * and the stored file name. Expected boxes are queued on the test backend before a load, and an
 * empty queue afterwards shows that they came up. Files go in by path through
 * CFigure::OpenFigureFile, or as an open CStdioFile through CFigDoc::LoadFigures, which lets a
 * test put in a file class that fails or is read another way. The registry and the stored name are
 * static state, so several tests set the name back, and those that compare two loads empty the
 * registry in between.
 */
#include "platform/CLocale.h"
#include "platform/Gbk.h"
#include "symbols/FigDoc_p.h"
#include "symbols/Figure.h"
#include "symbols/FigureRegistry_p.h"

#include "FigureSupport.h"
#include "Support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pelmora::test {
namespace {

using namespace pelmora::figure;

// nLine starts at 1 and counts the loader's reads, not line feeds: a line longer than 254
// characters counts once for each piece it is read in.
std::string FormatBox(int nLine) {
    return "在第" + std::to_string(nLine) + "行发现未知格式数据!\n";
}

// nPoint starts at 0 and names the first focus point that lacks a coordinate: a focus field of "1
// 5" gives point 0, while "2 0,-14" has its first point whole and gives point 1.
std::string FocusBox(int nLine, int nPoint) {
    return "在第" + std::to_string(nLine) + "行未发现第" + std::to_string(nPoint) +
           "个连接点数据!连接点数据被忽略\n";
}

// nFigures counts the definitions read, which can exceed the registry's size: two definitions of
// one code count as 2 here but leave one figure.
std::string SummaryBox(const std::string& path, int nFigures) {
    return "装载图图形文件" + path + "成功!\n\n\n总共装载图符" + std::to_string(nFigures) + "个。";
}

// A complete BEGIN line: a name, a code, zero bounds, the rectangle (0, 0, 1, 1) and the
// focus count with what follows it.
std::string Begin(const std::string& name, int nCode, const std::string& focus = "0") {
    // The three zeros after the code are m_wParam, the upper bound and the lower bound, in that
    // order. The line feed is added here, so a test that wants a CR LF ending passes the carriage
    // return at the end of focus, and a name with blanks must bring its own quotes.
    return "BEGIN " + name + " " + std::to_string(nCode) + " 0 0 0 0 0 1 1 " + focus + "\n";
}

// Gives each loader test a directory for its files and a backend that answers and records its
// message boxes.
class FigDocTest : public FigureRegistryTest {
protected:
    // The default name leads to the same path each time, so a test that needs two files at once
    // must name the second one, as the reentrant tests do with Other.TXT.
    std::string Write(const std::string& bytes, const char* name = "Figure.TXT") {
        std::string path = m_dir.File(name);
        WriteText(path, bytes);
        return path;
    }

    TempDir m_dir;
    TestBackend m_ui;
};

// Looks the class up by its name at run time, so it also checks that the class is registered. A
// document made this way has the summary switched off, and tests that want the summary must ask
// for it.
TEST(CFigDocClassTest, IsKnownByNameAndCreatable) {
    CRuntimeClass* pClass = CRuntimeClass::FromName("CFigDoc");
    ASSERT_EQ(pClass, RUNTIME_CLASS(CFigDoc));
    CObject* p = pClass->CreateObject();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CDocument)));
    EXPECT_EQ(static_cast<CFigDoc*>(p)->m_bShowMessage, FALSE);
    delete p;
}

TEST_F(FigDocTest, NextTokenCutsALine) {
    struct Case {
        const char* name;
        std::string line;
        int nStart;
        std::vector<std::string> tokens; // up to the first empty one
        int nEnd;                        // the cursor after the empty token
    };
    // In the first case the token 1 is at index 13 and the carriage return after it ends it, so
    // the cursor goes to 15. The next call skips the line feed and stops at 16, the line's length,
    // which is why this case does not end at length plus one.
    const Case cases[] = {
        {"separators are commas and ASCII white space",
         " ,\tLINE,,0 \v\f1\r\n",
         0,
         {"LINE", "0", "1"},
         16},
        {"a quoted token holds blanks and commas, without its quotes",
         "BEGIN \"T 2,a\" 40",
         0,
         {"BEGIN", "T 2,a", "40"},
         17},
        {"an unclosed quote runs to the end, line feed included",
         "\"open name\n",
         0,
         {"open name\n"},
         12},
        {"a quote inside an unquoted token is an ordinary character",
         "a\"b c",
         0,
         {"a\"b", "c"},
         6},
        {"GBK bytes, the ideographic space included, are never separators",
         "\xA1\xA1\xB6\xCF,x",
         0,
         {"\xA1\xA1\xB6\xCF", "x"},
         7},
        {"a cursor inside a token starts there", "LINE 1", 2, {"NE", "1"}, 7},
        {"nothing but separators", " ,\t\n", 0, {}, 4},
        {"a cursor at the end", "ab", 2, {}, 2},
        {"a cursor beyond the end", "ab", 10, {}, 10},
        {"a negative cursor", "ab", -1, {}, -1},
    };
    // One document serves all the cases, so a cut must depend on nothing but the line and the
    // cursor passed in.
    CFigDoc doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = c.line;
        int nCursor = c.nStart;
        std::vector<std::string> tokens;
        for (CString s; !(s = doc.NextToken(line.data(), nCursor)).IsEmpty();)
            tokens.push_back(s.Str());
        EXPECT_EQ(tokens, c.tokens);
        EXPECT_EQ(nCursor, c.nEnd);
    }
}

// Follows a well-formed file through to the figures. The streams show the word that opens each
// primitive: 1 for LINE, 2 for RECTANGLE, 3 for CYCLE, 4 for ARC and 5 for POLYGON, followed by
// its numbers, with kEnd closing the figure.
TEST_F(FigDocTest, LoadsFiguresWithTheirFieldsStreamsAndSummary) {
    const std::string path = Write("// two-winding transformer\n"
                                   "#DEFINE SIZE 20\n"
                                   "BEGIN T2 40 0 0 0 -6 -14 6 10 2 0,-14 0,10\n"
                                   "cycle 0 -6 -10 6 2\n"
                                   "CYCLE 0 -6 -2 6 10\n"
                                   "LINE 0 1 0 -10 0 -14\n"
                                   "END\n"
                                   "\n"
                                   // Keywords are case-blind; names keep their case. The
                                   // upper bound comes before the lower one; codes keep their
                                   // low 16 bits; numbers read as far as they are numbers.
                                   "begin \"bus a\" 70000 -1 1e3 -0.5 12abc x +3 4 1 7,8\n"
                                   "Line\n"
                                   "polygon 1 2 1,2 3,4\n"
                                   "ARC 1 2 3 4 5 6 7 8 9\n"
                                   "RECTANGLE 2 1 2 3 4\n"
                                   "End\n"
                                   "BEGIN big 99999999999 -99999999999 0 0 0 0 0 0 0\n"
                                   "END\n");
    // The count of 3 covers T2, "bus a" and big; the comment line, the blank line and the #DEFINE
    // with both its tokens neither count nor hold the summary back.
    m_ui.AnswerMessageBox(IDOK, SummaryBox(path, 3), MB_OK | MB_ICONINFORMATION);
    EXPECT_NE(CFigure::OpenFigureFile(path.c_str(), TRUE), 0);
    // The cursor is shown once for the whole load and is given back by its end, so the depth
    // returns to 0.
    EXPECT_EQ(m_ui.WaitCursorShown(), 1);
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    EXPECT_STREQ(CFigure::GetFileName(), path.c_str());
    ASSERT_EQ(CFigure::GetFigureCount(), 3);

    CFigure* pT2 = Registry::At(40);
    ASSERT_NE(pT2, nullptr);
    EXPECT_STREQ(pT2->GetBlockName(), "T2");
    EXPECT_EQ(pT2->GetFigureRect(), CRect(-6, -14, 6, 10));
    EXPECT_EQ(pT2->m_fLower, 0.0f);
    EXPECT_EQ(pT2->m_fUpper, 0.0f);
    ASSERT_EQ(pT2->m_nFocus, 2);
    EXPECT_EQ(pT2->GetFocus(0), CPoint(0, -14));
    EXPECT_EQ(pT2->GetFocus(1), CPoint(0, 10));
    EXPECT_EQ(Stream(pT2), (std::vector<LONG>{3, 0,  -6, -10, 6, 2, 3,   0, -6,  -2,
                                              6, 10, 1,  0,   1, 0, -10, 0, -14, kEnd}));

    // 70000 & 0xFFFF is 4464. The fields that follow on that line are -1 for m_wParam, kept as
    // 0xFFFF, then 1e3 and -0.5 for the bounds, and "12abc x +3 4" for the rectangle, where x
    // reads as 0.
    CFigure* pBus = Registry::At(70000 & 0xFFFF);
    ASSERT_NE(pBus, nullptr);
    EXPECT_STREQ(pBus->GetBlockName(), "bus a");
    EXPECT_EQ(pBus->m_wParam, 0xFFFF);
    EXPECT_EQ(pBus->m_fUpper, 1000.0f);
    EXPECT_EQ(pBus->m_fLower, -0.5f);
    EXPECT_EQ(pBus->GetFigureRect(), CRect(12, 0, 3, 4));
    EXPECT_EQ(pBus->GetFocus(0), CPoint(7, 8));
    // The bare "Line" still takes its full six numbers, all 0, so a reader of the stream can step
    // over a primitive by its kind. Only POLYGON varies in length, and it carries its pair count
    // as the second word after the kind.
    EXPECT_EQ(Stream(pBus), (std::vector<LONG>{1, 0, 0, 0, 0, 0, 0, 5, 1, 2, 1, 2, 3, 4, 4,   1,
                                               2, 3, 4, 5, 6, 7, 8, 9, 2, 2, 1, 2, 3, 4, kEnd}));

    // A number beyond int is taken as the end of int's range, not wrapped.
    ASSERT_NE(Registry::At(0xFFFF), nullptr);
    // The code 99999999999 stops at INT_MAX, whose low 16 bits are 0xFFFF, which is why the figure
    // is found there.
    EXPECT_EQ(Registry::At(0xFFFF)->m_wParam, 0); // INT_MIN's low 16 bits
    // A focus count of 0 allocates no points at all.
    EXPECT_EQ(Registry::At(0xFFFF)->m_pFocus, nullptr);
}

// The path is stored only together with the summary, so a load without it must leave the earlier
// name in place.
TEST_F(FigDocTest, WithoutTheSummaryALoadShowsNothingAndKeepsTheStoredPath) {
    CFigure::SetFileName("previous.TXT");
    const std::string path = Write(Begin("A", 1) + "END\n");
    EXPECT_NE(CFigure::OpenFigureFile(path.c_str(), FALSE), 0);
    EXPECT_EQ(CFigure::GetFigureCount(), 1);
    EXPECT_STREQ(CFigure::GetFileName(), "previous.TXT");
    // The name is static and would otherwise still be there for the next test in this process.
    CFigure::SetFileName("");
}

// Every case loads with the summary switch on, over a registry that holds a figure of the
// host's, which the load must destroy first.
TEST_F(FigDocTest, MalformedFilesLoadWhatTheyCanAndReportTheRest) {
    // Decides what path the case opens: a file with the case's bytes, a name that was never
    // written, or the temporary directory itself.
    enum Kind { File, Missing, Directory };
    // An expected message box. An nType of 0 means that the type is not checked, just as an empty
    // text leaves the words unchecked.
    struct Box {
        std::string text; // empty: the platform's report, whatever its words
        UINT nType;
    };
    struct Case {
        const char* name;
        std::string bytes;
        Kind kind;
        std::vector<Box> boxes; // "@" in a text stands for the file's path
        // Whether OpenFigureFile returns nonzero. A malformed file still does, even when all its
        // figures are thrown away; of these cases only the missing file and the directory return
        // 0.
        bool bResult;
        // The registry's size after the load, which can be lower than the count in the summary
        // when codes repeat.
        int nFigures;
        std::function<void()> check;
    };
    const UINT kError = MB_OK | MB_ICONERROR;
    const UINT kInfo = MB_OK | MB_ICONINFORMATION;
    const Box kReport{"", 0};
    auto summary = [&](int n) { return Box{SummaryBox("@", n), kInfo}; };
    // Builds a check for one figure's stream. The code and the words are captured by value because
    // the check runs long after this call has returned, and the ASSERT inside leaves only the
    // check, not the loop over the cases.
    auto stream = [](WORD w, std::vector<LONG> words) {
        return [w, words] {
            ASSERT_NE(Registry::At(w), nullptr);
            EXPECT_EQ(Stream(Registry::At(w)), words);
        };
    };
    // 37 is odd, so the values run through all 256 bytes before they repeat, and 8192 bytes hold
    // each of them 32 times, NULs, quotes and line feeds included.
    std::string binary;
    for (int i = 0; i < 8192; ++i)
        binary += char((i * 37 + 11) & 0xFF);
    // With its line feed this makes 10485761 bytes: 41282 reads of 254 characters and one of the
    // remaining 133. The BEGIN line after it is therefore read 41284, which the case writes as
    // 10485761 / 254 + 2.
    const std::string tenMegabytes(10 * 1024 * 1024, 'x');
    // The LINE text is 16 characters long, so the padding puts END at index 254, the first
    // character of the second read, where it works as a keyword and closes the figure. The BEGIN
    // before it is read 1 and the two pieces are reads 2 and 3, so the box for the next BEGIN says
    // 4.
    const std::string longLine = "LINE 0 1 0 0 5 5" + std::string(254 - 16, ' ') + "END" +
                                 std::string(300 - 254 - 3, ' ') + "\n";

    // Strings with a NUL are built with an explicit length, since the literal alone would stop
    // there. In the POLYGON case the stored count is the smaller of the count written and the
    // complete pairs found, and at least 0: "2 3 1,2 3,4 5" becomes 5, 2, 2, 1, 2, 3, 4 without
    // the dangling 5, and "0 1 7 8 9 10" becomes 5, 0, 1, 7, 8. A BEGIN line that breaks off
    // before its focus count discards the figures already loaded, while an unknown keyword only
    // costs its own line and the summary.
    const Case cases[] = {
        {"an empty file loads no figures", "", File, {summary(0)}, true, 0, nullptr},
        {"comment and blank lines, a comma before the slash included",
         "/\n// c\n/x y\n,/ after a comma\n \t\n\n",
         File,
         {summary(0)},
         true,
         0,
         nullptr},
        {"a missing file is the platform's report", "", Missing, {kReport}, false, 0, nullptr},
        {"a directory is the platform's report", "", Directory, {kReport}, false, 0, nullptr},
        {"a NUL byte ends what its read holds",
         Begin("A", 1, std::string("1 5,6\0 7", 8)) + std::string("LINE 1 2\0 3 4\nEND\n", 18),
         File,
         {summary(1)},
         true,
         1,
         [] {
             ASSERT_NE(Registry::At(1), nullptr);
             // The 3 and 4 after the NUL are lost and the numbers missing from the line read as 0.
             // The next line is whole again, so END still closes the figure.
             EXPECT_EQ(Stream(Registry::At(1)), (std::vector<LONG>{1, 1, 2, 0, 0, 0, 0, kEnd}));
             EXPECT_EQ(Registry::At(1)->GetFocus(0), CPoint(5, 6));
         }},
        {"bytes that are not GBK pass through in a name",
         Begin("\xFF\x80\xFE", 2) + "END\n",
         File,
         {summary(1)},
         true,
         1,
         [] { EXPECT_STREQ(Registry::At(2)->GetBlockName(), "\xFF\x80\xFE"); }},
        {"a line of 10 MB is read 254 characters at a time, each read a line of its own",
         tenMegabytes + "\n" + Begin("A", 1, "1 5") + "END\n",
         File,
         {{FocusBox(10485761 / 254 + 2, 0), kError}},
         true,
         1,
         [] { EXPECT_EQ(Registry::At(1)->m_nFocus, 0); }},
        {"a line of 300 characters is read as two; boxes count both",
         Begin("A", 1) + longLine + Begin("B", 2, "1 7"),
         File,
         {{FocusBox(4, 0), kError}},
         true,
         2,
         stream(1, {1, 0, 1, 0, 0, 5, 5, kEnd})},
        {"an unclosed quote takes the rest of the BEGIN line: every figure goes",
         Begin("A", 1) + "END\nBEGIN \"open 2 0 0 0 0 0 1 1 0\n" + Begin("C", 3) + "END\n",
         File,
         {{FormatBox(3), kError}},
         true,
         0,
         nullptr},
        {"a BEGIN line without its focus count: every figure goes, nothing after it is read",
         Begin("A", 1) + "END\nBEGIN B 2 0 0 0 -1 -1 1 1\n" + Begin("C", 3) + "END\n",
         File,
         {{FormatBox(3), kError}},
         true,
         0,
         nullptr},
        {"comment lines inside the last definition are skipped, and the load is clean",
         Begin("A", 1) + "// the lead\nLINE 0 1 0 0 1 1\n/ x\n",
         File,
         {summary(1)},
         true,
         1,
         stream(1, {1, 0, 1, 0, 0, 1, 1, kEnd})},
        {"BEGIN without END gets its end marker",
         Begin("A", 1) + "LINE 0 1 0 0 1 1\n",
         File,
         {summary(1)},
         true,
         1,
         stream(1, {1, 0, 1, 0, 0, 1, 1, kEnd})},
        {"END and primitives outside a definition are skipped",
         "END\nLINE 0 1 2 3 4 5\n" + Begin("A", 1) + "END\nEND\n",
         File,
         {summary(1)},
         true,
         1,
         stream(1, {kEnd})},
        {"BEGIN inside a definition is an error line, skipped",
         Begin("A", 1) + Begin("B", 2) + "LINE 0 1 0 0 1 1\nEND\n",
         File,
         {},
         true,
         1,
         stream(1, {1, 0, 1, 0, 0, 1, 1, kEnd})},
        {"a POLYGON's count is that of the complete pairs on its line",
         Begin("A", 1) + "POLYGON 1 2147483647\n"
                         "POLYGON 2 3 1,2 3,4 5\n" // a dangling x
                         "POLYGON 1 -4 1 2\n"      // a negative count
                         "POLYGON 0 1 7 8 9 10\n"  // more pairs than the count
                         "POLYGON\n"
                         "END\n",
         File,
         {summary(1)},
         true,
         1,
         stream(1, {5, 1, 0, 5, 2, 2, 1, 2, 3, 4, 5, 1, 0, 5, 0, 1, 7, 8, 5, 0, 0, kEnd})},
        {"a focus count of 2147483647 costs only what the line holds",
         Begin("A", 1, "2147483647 1,2") + "END\n",
         File,
         {{FocusBox(1, 1), kError}},
         true,
         1,
         [] { EXPECT_EQ(Registry::At(1)->m_nFocus, 0); }},
        {"the example's BEGIN line without its last coordinate",
         "// two-winding transformer\n#DEFINE SIZE 20\n"
         "BEGIN T2 40 0 0 0 -6 -14 6 10 2 0,-14 0\n"
         "cycle 0 -6 -10 6 2\nEND\n",
         File,
         {{FocusBox(3, 1), kError}},
         true,
         1,
         [] {
             // The line promises two points and the second has no y, so both are dropped, the good
             // first one included. GetFocus past the count answers (0, 0).
             EXPECT_EQ(Registry::At(40)->m_nFocus, 0);
             EXPECT_EQ(Registry::At(40)->GetFocus(0), CPoint(0, 0));
             // Losing the focus points does not end the definition: the primitives that follow
             // still go into the figure.
             EXPECT_EQ(Stream(Registry::At(40)), (std::vector<LONG>{3, 0, -6, -10, 6, 2, kEnd}));
         }},
        {"binary garbage", binary, File, {summary(0)}, true, 0, nullptr},
        {"CR LF line ends",
         Begin("A", 1, "1 5,6\r") + "LINE 0 1 2 3 4 5\r\nEND\r\n",
         File,
         {summary(1)},
         true,
         1,
         stream(1, {1, 0, 1, 2, 3, 4, 5, kEnd})},
        {"two figures of one code: the second stays, both count",
         Begin("A", 5) + "LINE 0 1 2 3 4 5\nEND\n" + Begin("B", 5) + "END\n",
         File,
         {summary(2)},
         true,
         1,
         [] { EXPECT_STREQ(Registry::At(5)->GetBlockName(), "B"); }},
        {"an unknown keyword in the last definition keeps the summary away",
         Begin("A", 1) + "END\n" + Begin("B", 2) + "CIRCLE 1 2\nEND\n",
         File,
         {},
         true,
         2,
         nullptr},
        {"a #DEFINE with one token keeps the summary away",
         Begin("A", 1) + "END\n#DEFINE SIZE\n",
         File,
         {},
         true,
         1,
         nullptr},
        {"a complete BEGIN line clears an earlier error",
         "#DEFINE SIZE\n" + Begin("A", 1) + "END\n",
         File,
         {summary(1)},
         true,
         1,
         nullptr},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = m_dir.File("case.TXT");
        if (c.kind == File)
            Write(c.bytes, "case.TXT");
        else if (c.kind == Missing)
            path = m_dir.File("missing.TXT");
        else
            path = m_dir.Path().string();
        // A marker value: if it is still there after the load, the loader did not store a path.
        CFigure::SetFileName("before");
        CRect rc;
        // The constructor enters the figure into the registry, which then owns it, so the pointer
        // is not kept. The load must remove it even when the file cannot be opened.
        new CFigure(999, "host's", rc, 0);

        // The boxes are queued in the order in which the load must show them. "@" gives way to the
        // real path only here, because the path is not known when the table is built.
        for (const Box& box : c.boxes) {
            std::string text = box.text;
            if (size_t at = text.find('@'); at != std::string::npos)
                text.replace(at, 1, path);
            m_ui.AnswerMessageBox(IDOK, text.empty() ? std::nullopt : std::optional(text),
                                  box.nType ? std::optional(box.nType) : std::nullopt);
        }
        EXPECT_EQ(CFigure::OpenFigureFile(path.c_str(), TRUE) != 0, c.bResult);
        // A step still pending means that the load never showed a box that the case expects.
        EXPECT_EQ(m_ui.PendingSteps(), 0);
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
        EXPECT_EQ(CFigure::GetFigureCount(), c.nFigures);
        EXPECT_EQ(Registry::At(999), nullptr);
        // The summary, when there is one, is the last box, so its type alone tells whether the
        // path must have been stored.
        bool bSummary = !c.boxes.empty() && c.boxes.back().nType == kInfo;
        EXPECT_STREQ(CFigure::GetFileName(), bSummary ? path.c_str() : "before");
        // Whatever the file held, each figure left in the registry must have a well-formed stream,
        // since drawing walks it without the file at hand.
        for (const auto& [w, pFigure] : Registry::Entries())
            EXPECT_EQ(StreamFault(pFigure), "") << "figure " << w;
        if (c.check)
            c.check();
        // Drops this case's answers and figures, so that the next one starts from an empty
        // registry and an empty queue. This must come after the check, which reads the registry.
        m_ui.Clear();
        CFigure::RemoveAllFigures();
    }
    CFigure::SetFileName("");
}

// Opening this path succeeds and only the read fails, so it takes another way through the loader
// than a missing file does. The result is 0 all the same, the wait cursor is given back and no
// path is stored.
TEST_F(FigDocTest, AReadErrorIsReportedAndEndsTheLoad) {
    // Reading the process's memory from address 0 fails with an I/O error.
    CFigure::SetFileName("before");
    m_ui.AnswerMessageBox(IDOK);
    EXPECT_EQ(CFigure::OpenFigureFile("/proc/self/mem", TRUE), 0);
    EXPECT_EQ(m_ui.WaitCursorShown(), 1);
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    EXPECT_STREQ(CFigure::GetFileName(), "before");
    CFigure::SetFileName("");
}

// A file whose reads fail after a number of lines.
class FailingFile : public CStdioFile {
public:
    // nGoodReads is the number of reads that succeed: with 4, the fifth call throws, and with 0
    // the very first one does.
    explicit FailingFile(int nGoodReads) : m_nGoodReads(nGoodReads) {}
    using CStdioFile::ReadString;
    char* ReadString(char* lpsz, UINT nMax) override {
        // The count drops on each call, so it equals 0 on one call only. A caller that read on
        // after the exception would get lines again.
        if (m_nGoodReads-- == 0)
            AfxThrowFileException(CFileException::hardIO, 5, "failing");
        return CStdioFile::ReadString(lpsz, nMax);
    }

private:
    int m_nGoodReads;
};

// Loads the open file; TRUE when the load raised a framework exception, which is freed.
bool LoadRaises(CFigDoc& doc, CStdioFile& file, const std::string& path) {
    try {
        doc.LoadFigures(&file, path.c_str());
    } catch (CException* e) {
        // Framework exceptions are thrown as pointers, and whoever catches one without passing it
        // on must release it with Delete.
        e->Delete();
        return true;
    }
    return false;
}

// The four good reads are A's BEGIN and END, then B's BEGIN and first LINE; the line of nines is
// never delivered. B has no END by then, yet its stream must be closed with kEnd while the
// exception passes through, or drawing it would run off the end.
TEST_F(FigDocTest, FiguresReadBeforeAnExceptionStayAndCanBeDrawn) {
    const std::string path =
        Write(Begin("A", 1) + "END\n" + Begin("B", 2) + "LINE 0 1 2 3 4 5\nLINE 9 9 9 9 9 9\n");
    FailingFile file(4);
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CFigDoc doc;
    doc.m_bShowMessage = TRUE;
    EXPECT_TRUE(LoadRaises(doc, file, path));
    EXPECT_EQ(CFigure::GetFigureCount(), 2);
    EXPECT_EQ(Stream(Registry::At(1)), (std::vector<LONG>{kEnd}));
    EXPECT_EQ(Stream(Registry::At(2)), (std::vector<LONG>{1, 0, 1, 2, 3, 4, 5, kEnd}));
}

// A file of a class of its own: the loader reads its every line with ReadString.
class CopyingFile : public CStdioFile {};

// Everything a load made, figure by figure in code order.
std::vector<std::string> Snapshot() {
    // Turns each figure into one line of text, so that two loads can be compared as vectors and a
    // mismatch prints readably. The name stands in brackets to make blanks at its ends visible.
    std::vector<std::string> figures;
    for (const auto& [w, pFigure] : Registry::Entries()) {
        std::string s = std::to_string(w);
        s += " [";
        s += pFigure->GetBlockName();
        s += "] ";
        s += std::to_string(pFigure->m_wParam);
        s += ' ';
        s += std::to_string(pFigure->m_fUpper);
        s += ' ';
        s += std::to_string(pFigure->m_fLower);
        s += " focus";
        for (int i = 0; i < pFigure->m_nFocus; ++i) {
            s += ' ';
            s += std::to_string(pFigure->GetFocus(i).x);
            s += ',';
            s += std::to_string(pFigure->GetFocus(i).y);
        }
        s += " stream";
        for (LONG n : Stream(pFigure)) {
            s += ' ';
            s += std::to_string(n);
        }
        figures.push_back(s);
    }
    return figures;
}

// Lines cut where the stream holds them and lines copied out by ReadString make the same
// figures, whatever ends a line or a token.
TEST_F(FigDocTest, LinesInPlaceAndCopiedLoadAlike) {
    // Mixes what could make the two ways of reading differ: quotes left open before LF and CR LF,
    // a lone carriage return between numbers, NUL bytes, a line over the limit, and a last line
    // without a line feed. In "1 5 \"" the open quote still yields a token, the line feed itself,
    // which reads as 0, so the point is complete and no box comes up.
    const std::string content =
        Begin("\"a b\"", 1, "2 1,2 3 \"4") + "LINE 0 1 2 3 4 \"5\n" + "POLYGON 1 9 1,2\r\n" +
        "LINE 0 1\r2 3\r\n" + std::string("LINE 0 1 2\0 3 4 5\n", 19) + "RECTANGLE 1 2 " +
        std::string(260, ' ') + "3 4\n" + "CYCLE \"\r\n" + "ARC 1 2 3 4 5 6 7 8 \"9\r\n" +
        "POLYGON 1 2 1,2 3 \"\n" + "\"END\r\n" + "END\r\n" + "#DEFINE \"A\r\n" +
        Begin("c", 2, "1 \"7 \"8") + "END\n" + Begin("d", 3, "1 5 \"") + "END";
    const std::string path = Write(content);
    // OpenFigureFile opens a file of its own and takes the lines in place; the CopyingFile further
    // down makes the loader go through ReadString.
    ASSERT_NE(CFigure::OpenFigureFile(path.c_str(), FALSE), 0);
    const std::vector<std::string> inPlace = Snapshot();
    ASSERT_EQ(inPlace.size(), 3u);
    // Without this the second snapshot could show figures left over from the first load.
    CFigure::RemoveAllFigures();

    CopyingFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CFigDoc doc;
    doc.LoadFigures(&file, path.c_str());
    EXPECT_EQ(Snapshot(), inPlace);
    // Covers both loads: neither may report anything for this content.
    EXPECT_TRUE(m_ui.MessageBoxes().empty());
}

// A file of many blocks, whose reads the loader cuts in its blocks, loads as ReadString reads
// it, with the same box and the same line in it, wherever a block ends: inside a read, on a
// carriage return before its line feed, or inside a line that the limit cuts.
TEST_F(FigDocTest, BlocksAndReadStringLoadAlike) {
    std::string content = "// many blocks\r\n";
    int nFigures = 0;
    // The codes start at 100, so they cannot collide with the code 7 of the last figure. The
    // growing number and the changing paddings shift each round against the block boundaries, so
    // these fall on different parts of the lines.
    for (int i = 100; content.size() < 300 * 1024; ++i, ++nFigures) {
        content += Begin("\"f " + std::to_string(i) + "\"", i, "1 " + std::to_string(i) + ",0");
        content += "LINE 0 1 " + std::to_string(i) + " 2 3 4\r\n";
        // "RECTANGLE 1" and 240 blanks take 251 characters, so when i % 30 is 0 the first read
        // still gets "2 3" before the 254 character limit. From a remainder of 3 on, the four
        // numbers all land in the next read.
        content += "RECTANGLE 1" + std::string(size_t(240 + i % 30), ' ') + "2 3 4 5\n";
        // With 253 blanks the carriage return is the 254th character and its line feed lies beyond
        // the limit; with 252 or 251 blanks both fit. The CYCLE line also ends in a carriage
        // return whose line feed is added with the next piece.
        content += std::string(size_t(253 - i % 3), ' ') + "\r\nCYCLE 0 1 2 3 4\r";
        // The NUL cuts the POLYGON after "1,2 3", so only one complete pair is left of the two
        // promised.
        content += std::string("\nPOLYGON 1 2 1,2 3\0 4\n", 22) + "ARC 1 2 3 4 5 6 7 8 \"9\r\n";
        content += "END\n";
    }
    // Only this figure lacks a focus point, so each load shows exactly one box, and it comes after
    // all the other reads. The last line has no line feed.
    content += "BEGIN last 7 0 0 0 0 0 1 1 2 0,0\nLINE 0 1 2 3 4 5";
    const std::string path = Write(content);
    // One answer for each of the two loads. The text is left open because its line number depends
    // on how many reads came before it.
    m_ui.AnswerMessageBox(IDOK, std::nullopt, MB_OK | MB_ICONERROR)
        .AnswerMessageBox(IDOK, std::nullopt, MB_OK | MB_ICONERROR);
    ASSERT_NE(CFigure::OpenFigureFile(path.c_str(), FALSE), 0);
    const std::vector<std::string> inBlocks = Snapshot();
    ASSERT_EQ(inBlocks.size(), size_t(nFigures) + 1);
    CFigure::RemoveAllFigures();

    CopyingFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CFigDoc doc;
    doc.LoadFigures(&file, path.c_str());
    EXPECT_EQ(Snapshot(), inBlocks);
    ASSERT_EQ(m_ui.MessageBoxes().size(), 2u);
    // The box holds the number of reads up to the last BEGIN, so equal texts mean that both ways
    // cut the whole file into the same number of lines.
    EXPECT_EQ(m_ui.MessageBoxes()[0].text, m_ui.MessageBoxes()[1].text);
    EXPECT_NE(m_ui.MessageBoxes()[0].text.find("行未发现第1个"), std::string::npos);
}

// A read that fails after a number of good ones ends the load where that read comes: the
// lines before it are all taken, and a load that a malformed line ends first never sees it.
struct ReadFailureCase {
    const char* name;
    // The reads that succeed before one throws, as FailingFile counts them.
    int nGoodReads;
    bool bThrows;
    int nFigures; // registered afterwards
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FigDocReadFailure : public FigDocTest, public testing::WithParamInterface<ReadFailureCase> {};

// The reads are A's BEGIN, LINE and END, then "BEGIN bad", then C. With 3 good reads the fourth
// throws and A stays. With 4 the malformed line itself is read, which discards A and ends the load
// with a box, so the failing fifth read is never asked for.
TEST_P(FigDocReadFailure, EndsTheLoadWhereTheReadComes) {
    const ReadFailureCase& c = GetParam();
    const std::string path =
        Write(Begin("A", 1) + "LINE 0 1 2 3 4 5\nEND\nBEGIN bad\n" + Begin("C", 3) + "END\n");
    FailingFile file(c.nGoodReads);
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    // Only a load that gets as far as the malformed line shows a box; one that throws first must
    // not.
    if (!c.bThrows)
        m_ui.AnswerMessageBox(IDOK, FormatBox(4), MB_OK | MB_ICONERROR);
    CFigDoc doc;
    EXPECT_EQ(LoadRaises(doc, file, path), c.bThrows);
    EXPECT_EQ(m_ui.PendingSteps(), 0);
    EXPECT_EQ(CFigure::GetFigureCount(), c.nFigures);
    if (c.nFigures > 0) {
        // With one good read the failure comes right after BEGIN, so this also checks that a
        // definition cut short gets its end marker.
        EXPECT_EQ(StreamFault(Registry::At(1)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FigDocReadFailure,
                         testing::Values(ReadFailureCase{"FirstRead", 0, true, 0},
                                         ReadFailureCase{"InsideADefinition", 1, true, 1},
                                         ReadFailureCase{"BeforeTheMalformedLine", 3, true, 1},
                                         ReadFailureCase{"AfterTheMalformedLine", 4, false, 0},
                                         ReadFailureCase{"NeverReached", 100, false, 0}),
                         [](const testing::TestParamInfo<ReadFailureCase>& info) {
                             return info.param.name;
                         });

// The voltage bounds of a BEGIN line are read as the C library reads a real, whichever way
// the loader takes them; compared bit for bit, so that the sign of a zero counts.
TEST_F(FigDocTest, BoundsReadAsTheCLibraryReadsThem) {
    struct Case {
        const char* name;
        const char* token; // as written in the file
        const char* text;  // what the C library is given: the token without its quotes
    };
    // 16777217 is 2^24 + 1, the first whole number that a float cannot hold, so it shows whether
    // the rounding agrees. "110kV" stops at the letters and gives 110, and a sign alone gives 0.
    const Case cases[] = {
        {"zero", "0", "0"},
        {"negative zero", "-0", "-0"},
        {"plus sign", "+35", "+35"},
        {"seven digits", "-1234567", "-1234567"},
        {"eight digits", "16777217", "16777217"},
        {"beyond int", "99999999999", "99999999999"},
        {"a fraction", "0.5", "0.5"},
        {"an exponent", "1e3", "1e3"},
        {"digits then letters", "110kV", "110kV"},
        {"a sign alone", "-", "-"},
        {"quoted with a blank first", "\" 7\"", " 7"},
    };
    std::string file;
    // Each token is written for both bounds, so one figure tests the upper and the lower one. The
    // codes start at 1 and follow the order of the table, which is how the loop below finds each
    // figure again.
    for (size_t i = 0; i < std::size(cases); ++i)
        file += "BEGIN n " + std::to_string(i + 1) + " 0 " + cases[i].token + " " + cases[i].token +
                " 0 0 1 1 0\nEND\n";
    ASSERT_NE(CFigure::OpenFigureFile(Write(file).c_str(), FALSE), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CFigure* pFigure = Registry::At(WORD(i + 1));
        ASSERT_NE(pFigure, nullptr) << cases[i].name;
        const float fExpected = AfxStrtof(cases[i].text);
        EXPECT_EQ(std::memcmp(&pFigure->m_fUpper, &fExpected, sizeof fExpected), 0)
            << cases[i].name << ": " << pFigure->m_fUpper << " for " << fExpected;
        EXPECT_EQ(std::memcmp(&pFigure->m_fLower, &fExpected, sizeof fExpected), 0)
            << cases[i].name;
    }
}

// Checks the encoding of the example file first, then its figures, then that the default lookups
// by plant type and voltage find the figures they rely on in it.
TEST_F(FigDocTest, TheExampleSymbolFileIsGbkAndLoadsWhole) {
    const std::string path = std::string(PELMORA_SOURCE_DIR) + "/examples/Figure.TXT";
    const std::vector<unsigned char> raw = ReadBytes(path);
    const std::string bytes(raw.begin(), raw.end());
    ASSERT_FALSE(bytes.empty());
    std::optional<std::string> utf8 = GbkToUtf8(bytes);
    ASSERT_TRUE(utf8.has_value()) << "not valid GBK";
    EXPECT_NE(utf8->find("断路器"), std::string::npos);
    // The Chinese names are GBK bytes, not UTF-8 ones.
    EXPECT_NE(bytes.find(*Utf8ToGbk("断路器")), std::string::npos);
    EXPECT_EQ(bytes.find("断路器"), std::string::npos);
    // The conversion from UTF-8 refuses bytes that are not valid UTF-8, so an empty result shows
    // that the file cannot be mistaken for that encoding.
    EXPECT_FALSE(Utf8ToGbk(bytes).has_value()) << "the file reads as UTF-8";

    m_ui.AnswerMessageBox(IDOK, std::nullopt, MB_OK | MB_ICONINFORMATION);
    ASSERT_NE(CFigure::OpenFigureFile(path.c_str(), TRUE), 0);
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    const int nFigures = CFigure::GetFigureCount();
    // A lower limit rather than an exact number, so that the example can gain figures without a
    // change here.
    EXPECT_GE(nFigures, 30);
    // Every definition has a code of its own.
    EXPECT_EQ(m_ui.MessageBoxes()[0].text, SummaryBox(path, nFigures));
    CFigure::SetFileName("");
    for (const auto& [w, pFigure] : Registry::Entries()) {
        EXPECT_EQ(StreamFault(pFigure), "") << "figure " << w;
        EXPECT_GT(pFigure->m_nFocus, 0) << "figure " << w;
    }

    // Plant types 0 to 6 map to the figure type one higher.
    for (WORD wPlantType = 0; wPlantType <= 6; ++wPlantType) {
        CFigure* p = CFigure::FindFigure(wPlantType, 0.0f);
        ASSERT_NE(p, nullptr) << "plant type " << wPlantType;
        EXPECT_EQ(p->m_wType, wPlantType + 1);
    }
    EXPECT_STREQ(CFigure::FindFigure(0, 0.0f)->GetBlockName(), AfxUtf8("断路器"));
    // These plant types map to the type 53 higher, so 8 gives 61 and 36 gives 89. Type 11 does not
    // follow the rule and is checked on its own below.
    for (WORD wPlantType : {8, 9, 10, 12, 13, 36}) {
        CFigure* p = CFigure::FindFigure(wPlantType, 0.0f);
        ASSERT_NE(p, nullptr) << "plant type " << wPlantType;
        EXPECT_EQ(p->m_wType, wPlantType + 53);
    }
    ASSERT_NE(CFigure::FindFigure(11, 0.0f), nullptr);
    EXPECT_EQ(CFigure::FindFigure(11, 0.0f)->m_wType, 40);
    struct Default {
        int bFlag;
        float fVoltage;
        WORD wType;
    };
    for (const Default& d : {Default{1, 0.0f, 2}, Default{0, 110.0f, 86}, Default{0, 330.0f, 87},
                             Default{0, 750.0f, 88}}) {
        CFigure* p = CFigure::GetDefaultFigure(d.bFlag, d.fVoltage);
        ASSERT_NE(p, nullptr) << d.fVoltage;
        EXPECT_EQ(p->m_wType, d.wType);
    }
    struct Bus {
        float fVoltage;
        WORD wType;
    };
    // Plant type 7 chooses its figure by voltage, and neighbouring levels share one: 10 and 35 kV
    // both give 500, 220 and 330 kV both give 502.
    for (const Bus& b : {Bus{10.0f, 500}, Bus{35.0f, 500}, Bus{110.0f, 501}, Bus{220.0f, 502},
                         Bus{330.0f, 502}, Bus{500.0f, 503}, Bus{1000.0f, 503}}) {
        CFigure* p = CFigure::FindFigure(7, b.fVoltage);
        ASSERT_NE(p, nullptr) << b.fVoltage << " kV";
        EXPECT_EQ(p->m_wType, b.wType) << b.fVoltage << " kV";
    }
    // No bus figure covers 0 kV, so callers must be ready for null here.
    EXPECT_EQ(CFigure::FindFigure(7, 0.0f), nullptr);
}

// A host whose box handler empties or reloads the registry while the loader's focus-point
// box is up: the load goes on safely with what the registry still holds.
struct ReentrantCase {
    const char* name;
    // Runs inside the message box call, that is, in the middle of the load's BEGIN line for figure
    // 40.
    std::function<void(const TempDir&)> whileShown;
    std::vector<WORD> codes; // the registry afterwards
    std::function<void()> check;
};

void PrintTo(const ReentrantCase& c, std::ostream* os) {
    *os << c.name;
}

class FigDocReentrantBox : public FigDocTest, public testing::WithParamInterface<ReentrantCase> {};

TEST_P(FigDocReentrantBox, LeavesNoFigureFreedUnderTheLoad) {
    const ReentrantCase& c = GetParam();
    const std::string path = Write(Begin("A", 30) + "END\n" +
                                   "BEGIN T 40 0 0 0 -6 -14 6 10 2 0,-14\n"
                                   "LINE 0 1 0 0 1 1\n"
                                   "END\n" +
                                   Begin("B", 50) + "LINE 0 1 2 3 4 5\nEND\n");
    // Written before the load starts, because a handler may open it while the box is up.
    Write(Begin("X", 40) + "LINE 7 7 7 7 7 7\nEND\n" + Begin("Y", 60) + "END\n", "Other.TXT");
    m_ui.AnswerMessageBox(IDOK, FocusBox(3, 1), MB_OK | MB_ICONERROR, [&] { c.whileShown(m_dir); });
    EXPECT_NE(CFigure::OpenFigureFile(path.c_str(), FALSE), 0);
    EXPECT_EQ(m_ui.PendingSteps(), 0);
    std::vector<WORD> codes;
    for (const auto& [w, pFigure] : Registry::Entries()) {
        codes.push_back(w);
        EXPECT_EQ(StreamFault(pFigure), "") << "figure " << w;
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(Stream(Registry::At(50)), (std::vector<LONG>{1, 0, 1, 2, 3, 4, 5, kEnd}));
    if (c.check)
        c.check();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FigDocReentrantBox,
    testing::Values(
        ReentrantCase{
            "HandlerDoesNothing",
            [](const TempDir&) {},
            {30, 40, 50},
            [] {
                // An undisturbed load carries on with the definition after the box: the LINE goes
                // in although the focus points were dropped.
                EXPECT_EQ(Stream(Registry::At(40)), (std::vector<LONG>{1, 0, 1, 0, 0, 1, 1, kEnd}));
                EXPECT_EQ(Registry::At(40)->m_nFocus, 0);
            }},
        ReentrantCase{"HandlerRemovesAllFigures",
                      [](const TempDir&) { CFigure::RemoveAllFigures(); },
                      {50},
                      nullptr},
        ReentrantCase{
            "HandlerLoadsAnotherFile",
            [](const TempDir& dir) {
                // A complete load nested in the outer one. It empties the registry first, which is
                // why 30 is gone afterwards and 60 is there.
                EXPECT_NE(CFigure::OpenFigureFile(dir.File("Other.TXT").c_str(), FALSE), 0);
            },
            {40, 50, 60},
            [] {
                // The other file's figure under the same code is not the load's:
                // the rest of the interrupted definition does not go into it.
                EXPECT_STREQ(Registry::At(40)->GetBlockName(), "X");
                EXPECT_EQ(Stream(Registry::At(40)), (std::vector<LONG>{1, 7, 7, 7, 7, 7, 7, kEnd}));
            }},
        // The host empties the registry and makes a figure of the same code in the storage
        // that the load's figure had, as an allocator that hands freed memory out again at
        // once does: the load must not take that figure for its own.
        ReentrantCase{"HandlerMakesAFigureWhereTheLoadsWasFreed",
                      [](const TempDir&) {
                          // Static, because the freer below captures nothing and could not see a
                          // local pointer otherwise.
                          static CFigure* s_pLoads;
                          s_pLoads = Registry::At(40);
                          // The load's figure is ended but its storage kept.
                          const auto pfnOld = figure::FigureRegistry::SetFreer([](CFigure* p) {
                              // Ends the object's life but leaves its memory allocated, so that
                              // the next figure can be built at exactly this address. The other
                              // figures are freed in the ordinary way.
                              if (p == s_pLoads)
                                  p->~CFigure();
                              else
                                  delete p;
                          });
                          CFigure::RemoveAllFigures();
                          // Put back before the new figure exists, so that this one is later
                          // released in full, storage included.
                          figure::FigureRegistry::SetFreer(pfnOld);
                          CRect rc(0, 0, 0, 0);
                          // The host's figure now has both the address and the code of the load's,
                          // so comparing either of them cannot tell the two apart. The constructor
                          // registers it, as the next line checks.
                          CFigure* pHost = new (s_pLoads) CFigure(40, "H", rc, 2);
                          ASSERT_EQ(Registry::At(40), pHost);
                          pHost->GetData()->Add(DWORD(kEnd));
                      },
                      {40, 50},
                      [] {
                          EXPECT_STREQ(Registry::At(40)->GetBlockName(), "H");
                          // Only the host's own end marker: had the load taken the figure for its
                          // own, the LINE after the box would stand here too.
                          EXPECT_EQ(Stream(Registry::At(40)), (std::vector<LONG>{kEnd}));
                      }}),
    [](const testing::TestParamInfo<ReentrantCase>& info) { return info.param.name; });

// A handler that empties the registry in one focus-point box frees the figures made so far,
// and only those: a figure that the load makes after that box is the load's own, and its
// definition goes on after a box of its own.
TEST_F(FigDocTest, AClearingInOneBoxLeavesTheFiguresOfLaterBoxesAlone) {
    const std::string path =
        Write(Begin("A", 30) + "END\n" + Begin("T", 40, "2 0,-14") + "LINE 0 1 0 0 1 1\nEND\n" +
              Begin("U", 45, "2 0,-14") + "LINE 0 1 2 2 3 3\nEND\n");
    m_ui.AnswerMessageBox(IDOK, FocusBox(3, 1), MB_OK | MB_ICONERROR,
                          [] { CFigure::RemoveAllFigures(); })
        .AnswerMessageBox(IDOK, FocusBox(6, 1), MB_OK | MB_ICONERROR);
    EXPECT_NE(CFigure::OpenFigureFile(path.c_str(), FALSE), 0);
    EXPECT_EQ(m_ui.PendingSteps(), 0);
    const auto entries = Registry::Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, 45);
    EXPECT_EQ(Stream(Registry::At(45)), (std::vector<LONG>{1, 0, 1, 2, 2, 3, 3, kEnd}));
}

// Paths that the loader must refuse at once rather than block on or read for ever.
class FigDocRefuses : public FigDocTest, public testing::WithParamInterface<HostileCase> {};

// The load must return 0 with one box that names the path and the cause, and must leave no figure
// and no stored path.
TEST_P(FigDocRefuses, WithoutHangingOrSpinning) {
    const HostileCase& c = GetParam();
    const std::string path = MakeHostile(c.kind, m_dir);
    // Constructed after the path has been made and in force until the test ends, so the making
    // itself is not affected by it.
    AsUnprivileged user;
    CFigure::SetFileName("before");
    m_ui.AnswerMessageBox(IDOK, "无法打开文件“" + path + "”：" + c.cause, MB_ICONEXCLAMATION);
    EXPECT_EQ(CFigure::OpenFigureFile(path.c_str(), TRUE), 0);
    EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(CFigure::GetFigureCount(), 0);
    EXPECT_STREQ(CFigure::GetFileName(), "before");
    CFigure::SetFileName("");
}

INSTANTIATE_TEST_SUITE_P(Cases, FigDocRefuses, testing::ValuesIn(HostileCases()), HostileCaseName);

} // namespace
} // namespace pelmora::test
