/*
 * Pins down the byte string CString: formatting, comparing, case changes, slicing, searching,
 * trimming, direct buffer access and conversion between GBK and UTF-8. Most tests run a table of
 * named cases, with SCOPED_TRACE putting the case's name into a failure. The strings hold GBK
 * bytes, so several tests check that bytes from 0x80 up are neither changed nor misordered by code
 * meant for ASCII.
 */
#include "platform/String.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// "电压" (voltage) in GBK: two double-byte characters, every byte at or above 0x80.
const char kVoltageGbk[] = "\xB5\xE7\xD1\xB9";

// The attribute makes the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it in this place on a definition.
CString Fmt(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// Returns the formatted string by value, so that a table row can hold the result beside its
// expected text. It goes through FormatV, the va_list form.
CString Fmt(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    CString s;
    s.FormatV(pszFormat, args);
    va_end(args);
    return s;
}

TEST(CStringTest, FormatFollowsTheCRules) {
    struct Case {
        const char* name;
        CString got;
        const char* expected;
    };
    // A width is a minimum: 6.3 takes three characters, so %5.1f adds two blanks and %2.1f adds
    // none. %g keeps six significant digits, which turns 1234567 into 1.23457e+06. The %u value
    // lies above the range of a signed int.
    const Case cases[] = {
        // A float is widened to double on the way through the varargs: 13.8f is
        // 13.80000019..., 0.38f is 0.37999999..., and both round as C rounds them.
        {"float widened, %2.1f", Fmt("%2.1f", 13.8f), "13.8"},
        {"float below one rounds up, %2.1f", Fmt("%2.1f", 0.38f), "0.4"},
        {"whole number keeps one decimal, %2.1f", Fmt("%2.1f", 110.0), "110.0"},
        {"width pads on the left", Fmt("%5.1f|%2.1f", 6.3, 6.3), "  6.3|6.3"},
        {"%g drops trailing zeros", Fmt("%g|%g|%g", 13.8, 110.0, 0.5), "13.8|110|0.5"},
        {"%g switches to exponent form", Fmt("%g|%g", 1e-5, 1234567.0), "1e-05|1.23457e+06"},
        {"%d with sign and width", Fmt("%d|%3d|%-3d|%u", -42, 7, 7, 4000000000u),
         "-42|  7|7  |4000000000"},
        {"%s passes GBK bytes through", Fmt("[%s] %skV", kVoltageGbk, "10"),
         "[\xB5\xE7\xD1\xB9] 10kV"},
        {"%X, %x and %%", Fmt("%08X %x %%", 0xBD981217u, 255u), "BD981217 ff %"},
        {"no conversions", Fmt("plain"), "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.got, c.expected);
    }
}

TEST(CStringTest, FormatProducesLongResultsWhole) {
    // Lengths around the size of the first formatting attempt, and well beyond it.
    for (int n : {254, 255, 256, 257, 300, 5000}) {
        SCOPED_TRACE(n);
        // The angle brackets take two of the n bytes, so n = 256 needs an argument of 254.
        std::string arg(size_t(n - 2), 'x');
        // Distinct ends make a lost or shifted end visible, which a run of equal letters would
        // hide.
        arg[0] = 'a';
        arg.back() = 'z';
        CString s;
        s.Format("<%s>", arg.c_str());
        // An ASSERT, because the last check of the loop reads index n, the place of the
        // terminating NUL.
        ASSERT_EQ(s.GetLength(), n);
        EXPECT_EQ(s.Str(), "<" + arg + ">");
        EXPECT_EQ(s.GetString()[n], '\0');
    }
}

TEST(CStringTest, FormatReplacesThePreviousContents) {
    CString s("a much longer previous value");
    // The new text is shorter than the old one, so a leftover tail or a stale length would show.
    s.Format("%d", 5);
    EXPECT_STREQ(s, "5");
}

TEST(CStringTest, LoadStringOfAnUnknownIdFailsAndEmpties) {
    CString s("previous");
    // A failed load must not leave the previous text behind, where a caller that ignores the
    // result would take it for the loaded one.
    EXPECT_FALSE(s.LoadString(49999));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ(s, "");
}

TEST(CStringTest, CompareIsByteWiseAndUnsigned) {
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        int sign;       // of Compare
        int signNoCase; // of CompareNoCase
    };
    // '_' is 0x5F, between 'Z' (0x5A) and 'a' (0x61). It compares below "A" without case, which
    // shows that folding goes to lower case: folded upwards, 'A' would stay 0x41 and the result
    // would be positive.
    static const Case cases[] = {
        {"equal", "kV", "kV", 0, 0},
        {"case differs", "kv", "KV", 1, 0},
        {"prefix is smaller", "ab", "abc", -1, -1},
        {"longer is bigger", "abc", "ab", 1, 1},
        {"empty against text", "", "a", -1, -1},
        {"letters fold, then order", "ABC", "abd", -1, -1},
        {"'_' sits between the cases", "_", "a", -1, -1},
        {"'_' against upper case folds", "_", "A", 1, -1},
        // High bytes compare as unsigned, above every ASCII byte.
        {"GBK byte above ASCII", kVoltageGbk, "z", 1, 1},
        {"GBK bytes equal", kVoltageGbk, kVoltageGbk, 0, 0},
        {"GBK bytes ordered", "\xB5\xE7", "\xD1\xB9", -1, -1},
        {"null compares as empty", "", nullptr, 0, 0},
    };
    // Only the sign of a comparison counts, not its size, so the result is reduced to -1, 0 or 1.
    auto sign = [](int n) { return (n > 0) - (n < 0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString a(c.a);
        EXPECT_EQ(sign(a.Compare(c.b)), c.sign);
        EXPECT_EQ(sign(a.CompareNoCase(c.b)), c.signNoCase);
    }
    EXPECT_TRUE(CString("kV") == "kV");
    EXPECT_FALSE(CString("kV") == "KV");
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE(CString("z") < CString(kVoltageGbk));
}

TEST(CStringTest, CaseChangesTouchOnlyAsciiLetters) {
    // Every byte value once: only a-z (or A-Z) may change.
    std::string all;
    // Zero is left out, so the string has 255 bytes and byte c stands at index c - 1.
    for (int c = 1; c < 256; ++c)
        all += char(c);
    CString upper(all);
    upper.MakeUpper();
    CString lower(all);
    lower.MakeLower();
    ASSERT_EQ(upper.GetLength(), 255);
    ASSERT_EQ(lower.GetLength(), 255);
    for (int c = 1; c < 256; ++c) {
        SCOPED_TRACE(c);
        // Where char is signed, byte 0xB5 reads as -75 and would never equal c = 181, hence the
        // casts.
        unsigned char u = static_cast<unsigned char>(upper[c - 1]);
        unsigned char l = static_cast<unsigned char>(lower[c - 1]);
        EXPECT_EQ(u, (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
        EXPECT_EQ(l, (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    }

    CString s = CString(kVoltageGbk) + "10kv";
    s.MakeUpper();
    // The literal is split because a hex escape takes in every hex digit after it, and the "10"
    // would become part of \xB9.
    EXPECT_STREQ(s, "\xB5\xE7\xD1\xB9"
                    "10KV");
}

TEST(CStringTest, LeftMidRightClampToTheString) {
    const CString s("0123456789");
    struct Case {
        const char* name;
        CString got;
        const char* expected;
    };
    // Out-of-range arguments are clamped, never an error. A negative start becomes 0 and the count
    // stays whole, so Mid(-2, 3) is "012" and not "0". A count past the end stops there: Mid(8, 5)
    // has only two characters left.
    const Case cases[] = {
        {"Left inside", s.Left(3), "012"},
        {"Left zero", s.Left(0), ""},
        {"Left negative", s.Left(-1), ""},
        {"Left beyond", s.Left(50), "0123456789"},
        {"Mid to the end", s.Mid(7), "789"},
        {"Mid from the last", s.Mid(9), "9"},
        {"Mid at the length", s.Mid(10), ""},
        {"Mid beyond", s.Mid(11), ""},
        {"Mid negative start", s.Mid(-3), "0123456789"},
        {"Mid with count", s.Mid(2, 3), "234"},
        {"Mid count past end", s.Mid(8, 5), "89"},
        {"Mid zero count", s.Mid(2, 0), ""},
        {"Mid negative count", s.Mid(2, -1), ""},
        {"Mid negative start with count", s.Mid(-2, 3), "012"},
        {"Right inside", s.Right(2), "89"},
        {"Right zero", s.Right(0), ""},
        {"Right negative", s.Right(-4), ""},
        {"Right whole", s.Right(10), "0123456789"},
        {"Right beyond", s.Right(11), "0123456789"},
        {"on an empty string", CString().Mid(0, 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.got, c.expected);
    }
}

TEST(CStringTest, FindAndTrim) {
    const CString s("10kV/35kV");
    // The first match counts: 'k' also stands at index 7.
    EXPECT_EQ(s.Find('k'), 2);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.Find("35"), 5);
    EXPECT_EQ(s.Find("kV/"), 2);
    EXPECT_EQ(s.Find("110"), -1);
    // An empty search text is found at the start, so a result of 0 does not prove that any text
    // matched.
    EXPECT_EQ(s.Find(""), 0);

    // Vertical tab and form feed count as white space too, and the blank between the words has to
    // survive both trims.
    CString t(" \t\r\n 10 kV \n\v\f");
    t.TrimLeft();
    EXPECT_STREQ(t, "10 kV \n\v\f");
    t.TrimRight();
    EXPECT_STREQ(t, "10 kV");
    // With nothing but blanks, trimming from the right must stop at the start of the string.
    CString blank("  \t ");
    blank.TrimRight();
    EXPECT_TRUE(blank.IsEmpty());
    // Bytes of GBK text are not white space.
    CString g = CString(" ") + kVoltageGbk + " ";
    g.TrimLeft();
    g.TrimRight();
    EXPECT_STREQ(g, kVoltageGbk);
}

TEST(CStringTest, BufferFilledTheCWay) {
    CString s("ab");
    // The size asked for leaves out the NUL: 16 characters of room mean 17 writable bytes, the
    // size given to snprintf.
    char* p = s.GetBuffer(16);
    std::snprintf(p, 17, "%s", "0123456789");
    // Without an argument the length is taken from the NUL that was written. Until this call the
    // string does not know of the new text.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 10);
    EXPECT_STREQ(s, "0123456789");

    // Asking for less than the present length keeps the contents, so writing index 2 leaves "01"
    // in front of it. The explicit length of 3 then cuts the string without needing a NUL in the
    // buffer.
    p = s.GetBuffer(4);
    p[2] = 'X';
    s.ReleaseBuffer(3);
    EXPECT_STREQ(s, "01X");
}

TEST(CStringTest, ConstructionAndConcatenation) {
    // The cast selects the constructor from a C string. Null and a negative length both give an
    // empty string.
    EXPECT_STREQ(CString(static_cast<const char*>(nullptr)), "");
    EXPECT_STREQ(CString("abcdef", 3), "abc");
    EXPECT_STREQ(CString("abc", -1), "");
    EXPECT_STREQ(CString('-', 3), "---");
    EXPECT_STREQ(CString('-', 0), "");
    // An embedded NUL is part of the string.
    EXPECT_EQ(CString("a\0b", 3).GetLength(), 3);

    CString s("a");
    s += "b";
    s += CString("c");
    s += 'd';
    // Appending a null pointer changes nothing.
    s += static_cast<const char*>(nullptr);
    EXPECT_STREQ(s, "abcd");
    EXPECT_STREQ("x" + s + "y", "xabcdy");
}

TEST(CStringTest, Utf8ConversionAtTheEdges) {
    // The source text takes three UTF-8 bytes per character and the GBK form two, so six bytes
    // become four and the way back restores six.
    EXPECT_STREQ(pelmora::AfxUtf8("电压"), kVoltageGbk);
    // The later check uses 0xFF, which cannot start a GBK character: it alone is replaced and the
    // "b" after it survives. Its literals are split because b is a hex digit and would join the
    // escape.
    EXPECT_EQ(pelmora::AfxToUtf8(CString(kVoltageGbk)), "电压");
    // A byte that is not GBK shows as the replacement character.
    EXPECT_EQ(pelmora::AfxToUtf8(CString("a\xFF"
                                         "b")),
              "a\xEF\xBF\xBD"
              "b");
}

} // namespace
