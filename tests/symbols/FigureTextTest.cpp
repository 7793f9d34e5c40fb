#include "platform/File.h"
#include "symbols/FigureText_p.h"

#include "Support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace pelmora::test {
namespace {

using namespace pelmora::figure;

// The numbers of a read's tokens as the loader reads them and as atoi reads them, the large
// ones clamped, each token in a read of its own and after another token.
TEST(FigureTextTest, NumbersReadAsAtoiReadsThem) {
    struct Case {
        const char* token;
        int n;
    };
    const Case cases[] = {
        {"0", 0},
        {"-20", -20},
        {"+7", 7},
        {"-", 0},
        {"+", 0},
        {"--5", 0},
        {"12ab", 12},
        {"1-2", 1},
        {"123456789", 123456789},
        {"1234567890", 1234567890},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
        {"00000000000012", 12},
        {"\xA3\xB1", 0},
        {"\" 42 \"", 42},
        {"\"-3", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        for (const std::string& read :
             {std::string(c.token) + "\n", std::string(c.token), "x," + std::string(c.token)}) {
            ReadCursor tokens(read.c_str());
            if (read[0] == 'x')
                tokens.Next();
            const Number number = tokens.NextNumber();
            EXPECT_TRUE(number.bFound);
            EXPECT_EQ(number.n, c.n);
            EXPECT_FALSE(tokens.NextNumber().bFound);
        }
    }
}

// A read's tokens, as the loader cuts them one after the other.
TEST(FigureTextTest, ReadsCutIntoTokens) {
    struct Case {
        const char* name;
        std::string read;
        std::vector<std::string> tokens; // up to the first empty one
    };
    const Case cases[] = {
        {"separators", " ,\tLINE,,0 \v\f1\r\n", {"LINE", "0", "1"}},
        {"a line feed ends the read", "a b\nc d", {"a", "b"}},
        {"a NUL ends the read", std::string("a b\0c d\n", 8), {"a", "b"}},
        {"an open quote runs to the end, line feed included", "BEGIN \"a b\n", {"BEGIN", "a b\n"}},
        {"an open quote before a NUL", std::string("\"a\0b\n", 5), {"a"}},
        {"a quote inside a token", "a\"b c", {"a\"b", "c"}},
        {"GBK bytes", "\xA1\xA1\xB6\xCF,x", {"\xA1\xA1\xB6\xCF", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadCursor tokens(c.read.c_str());
        std::vector<std::string> got;
        for (Token t; !(t = tokens.Next()).IsEmpty();)
            got.emplace_back(t.View());
        EXPECT_EQ(got, c.tokens);
    }
}

TEST(FigureTextTest, KeywordsAreCaseBlind) {
    struct Case {
        const char* token;
        Statement statement;
        LONG nOpcode; // for a record
    };
    const Case cases[] = {
        {"line", Statement::Record, kLine},
        {"Rectangle", Statement::Record, kRectangle},
        {"CYCLE", Statement::Record, kCycle},
        {"aRc", Statement::Record, kArc},
        {"polygon", Statement::Record, kPolygon},
        {"End", Statement::End, 0},
        {"begin", Statement::Begin, 0},
        {"#define", Statement::Define, 0},
        {"/", Statement::Skipped, 0},
        {"//x", Statement::Skipped, 0},
        {"", Statement::Skipped, 0},
        {"LINES", Statement::Other, 0},
        {"\x03"
         "DEFINE",
         Statement::Other, 0},
        {"RECTANGLEX", Statement::Other, 0},
        {"\xC1INE", Statement::Other, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const std::string token = c.token;
        const Keyword keyword = KeywordOf(Token{token.data(), int(token.size())});
        EXPECT_EQ(keyword.statement, c.statement);
        if (c.statement == Statement::Record) {
            ASSERT_NE(keyword.pKind, nullptr);
            EXPECT_EQ(keyword.pKind->nOpcode, c.nOpcode);
        }
    }
}

// A read in a buffer with the padding that the loader keeps after its reads, filled with bytes
// that a read must not take for its own.
std::string Padded(const std::string& read) {
    return read + std::string(size_t(kReadPadding) + 16, '7');
}

// SplitRead finds the tokens and numbers that ReadCursor takes one after the other, through
// Next, NextNumber and Numbers alike, for reads it splits; it refuses a read with a quote and
// one that does not end within its first 64 bytes. The reads are the cases here and many made
// of the bytes that tell tokens apart, each ended by a line feed or a NUL.
TEST(FigureTextTest, SplitReadTakesWhatReadCursorTakes) {
    struct Case {
        const char* name;
        std::string read;
        bool bSplit;
    };
    std::vector<Case> cases = {
        {"a record", "LINE 0 1 0 -20 0 -8\n", true},
        {"separators", " ,\tLINE,,0 \v\f1\r\n", true},
        {"a NUL ends the read", std::string("a 12\0 3 4\n", 10), true},
        {"a token up to the read's end", std::string("ARC 1 2\0", 8), true},
        {"numbers of every length", "1 -12 +123 1234 12345 -123456 1234567 12345678 123456789\n",
         true},
        {"large and odd numbers", "99999999999 -2147483648 2147483648 00000012 12ab 1-2 - + --5\n",
         true},
        {"GBK bytes", "\xA1\xA1\xB6\xCF,\xCD\xBC 5\n", true},
        {"a read of 64 bytes", std::string(63, '1') + "\n", true},
        {"a read of 65 bytes", std::string(64, '1') + "\n", false},
        {"a quote", "BEGIN \"a b\" 40\n", false},
        {"a quote inside a token", "a\"b c\n", false},
        {"a quote after the end", "a b\n\"", true},
    };
    const char kBytes[] = "0123456789-+ ,\t\v\f\r\xB6x/";
    unsigned nSeed = 1;
    for (int i = 0; i < 4000; ++i) {
        std::string read;
        for (int n = int((nSeed = nSeed * 1103515245 + 12345) >> 16) % 70; n > 0; --n)
            read += kBytes[((nSeed = nSeed * 1103515245 + 12345) >> 16) % (sizeof kBytes - 1)];
        read += i % 2 ? '\n' : '\0';
        cases.push_back({"generated", read, read.size() <= 64});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (": " + c.read));
        const std::string padded = Padded(c.read);
        SplitRead split;
        ASSERT_EQ(split.Split(padded.c_str()), c.bSplit);
        if (!c.bSplit)
            continue;
        // The read's end, as the cursor sees it.
        EXPECT_EQ(split.End(), int(c.read.find_first_of(std::string("\n\0", 2))));
        SplitRead numbers = split, words = split;
        ReadCursor tokens(padded.c_str()), expected(padded.c_str());
        for (int k = 0; k < 40; ++k) {
            const Token want = expected.Next();
            EXPECT_EQ(split.Next().View(), want.View()) << k;
            const Number wantNumber = tokens.NextNumber();
            const Number number = numbers.NextNumber();
            EXPECT_EQ(number.bFound, wantNumber.bFound) << k;
            EXPECT_EQ(number.n, wantNumber.n) << k;
        }
        DWORD got[40], want[40];
        ReadCursor(padded.c_str()).Numbers(want, 40);
        words.Numbers(got, 40);
        EXPECT_EQ(std::vector<DWORD>(got, got + 40), std::vector<DWORD>(want, want + 40));
    }
}

// The padded keyword match answers as KeywordOf, whatever follows the token in the buffer.
TEST(FigureTextTest, PaddedKeywordsAreKeywordOf) {
    for (const char* token : {"line",
                              "LINE",
                              "Rectangle",
                              "RECTANGLEX",
                              "CYCLE",
                              "aRc",
                              "ar",
                              "POLYGON",
                              "End",
                              "ENDS",
                              "begin",
                              "#define",
                              "#DEFINE",
                              "/",
                              "//x",
                              "",
                              "LINES",
                              "\x03"
                              "DEFINE",
                              "\xC1INE",
                              "CYCLf",
                              "ARC\xB6",
                              "A",
                              "ABCDEFGHIJKLMNOPQRST"}) {
        SCOPED_TRACE(token);
        for (const char* after : {"\n", " 1 2\n", "S\n"}) {
            const std::string padded = Padded(std::string(token) + after);
            const Token t{padded.data(), int(std::strlen(token))};
            const Keyword want = KeywordOf(t);
            const Keyword got = PaddedKeywordOf(t);
            EXPECT_EQ(got.statement, want.statement);
            EXPECT_EQ(got.pKind, want.pKind);
        }
    }
}

// CutRead cuts bytes into the reads that the file layer's ReadString makes of the same bytes
// in a text file, whatever ends a line: the limit, a line feed, a carriage return before it,
// at the limit or not, a lone one, a NUL, or the end of the file.
TEST(FigureTextTest, CutReadMakesTheReadsOfReadString) {
    std::string bytes;
    for (int n : {0, 1, 252, 253, 254, 255, 300, 508, 509})
        for (const char* end : {"\n", "\r\n", "\r", "\r\r\n", ""}) {
            bytes += std::string(size_t(n), 'a' + char(n % 26));
            bytes += end;
        }
    bytes += std::string("x\0y\r\n", 5) + std::string(253, 'z') + "\r";
    TempDir dir;
    const std::string path = dir.File("reads.TXT");
    WriteText(path, bytes);
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    std::string_view rest = bytes;
    char sz[kReadMax + 2];
    int nReads = 0;
    while (file.ReadString(sz, kReadMax + 1)) {
        SCOPED_TRACE(nReads);
        ASSERT_FALSE(rest.empty());
        const Cut cut = CutRead(rest);
        std::string read(rest.substr(0, cut.nLength));
        if (cut.bCrDropped)
            read.back() = '\n';
        // ReadString ends its read with a NUL: up to the read's own first NUL, the same bytes.
        EXPECT_EQ(std::string(sz), read.substr(0, read.find('\0')));
        rest.remove_prefix(cut.nTaken);
        ++nReads;
    }
    EXPECT_TRUE(rest.empty());
    EXPECT_GT(nReads, 45);
}

} // namespace
} // namespace pelmora::test
