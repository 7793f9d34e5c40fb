// The text of a symbol file as the loader reads it: how the bytes are cut into reads, a read
// into tokens and a token into a keyword or a number. The loader and `pelmora figures --check`
// both read by these rules, so that what the check says of a file is what the loader does.
#pragma once

#include "symbols/Figure.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>

namespace pelmora::figure {

// A read takes at most this many bytes, up to and including a line feed: the loader reads
// into a buffer of 256 bytes. A longer line goes on in the next read.
inline constexpr int kReadMax = 254;

// The classes of the bytes, looked up in one table, since the loader asks for every byte of
// the file.
enum ByteClass : unsigned char {
    // Commas and ASCII white space but the line feed; bytes from 0x80 up are never
    // separators, so GBK text passes through whole.
    kSeparatorByte = 1,
    kLineFeedByte = 2,
    kQuoteByte = 4,
    kDigitByte = 8,
    kNulByte = 16,
    // A read ends at its line feed or its first NUL, whichever comes first.
    kReadEnd = kLineFeedByte | kNulByte,
};

inline constexpr struct ByteClasses {
    unsigned char c[256] = {};
    constexpr ByteClasses() {
        for (unsigned char b : {',', ' ', '\t', '\v', '\f', '\r'})
            c[b] = kSeparatorByte;
        c[0] = kNulByte;
        c[static_cast<unsigned char>('\n')] = kLineFeedByte;
        c[static_cast<unsigned char>('"')] = kQuoteByte;
        for (unsigned char b = '0'; b <= '9'; ++b)
            c[b] = kDigitByte;
    }
} kByteClasses;

[[gnu::always_inline]] inline unsigned ClassOf(char c) {
    return kByteClasses.c[static_cast<unsigned char>(c)];
}

// A token of a read: its bytes, quotes left out; empty at the read's end.
struct Token {
    const char* p = nullptr;
    int n = 0;
    bool IsEmpty() const { return n == 0; }
    std::string_view View() const { return {p, size_t(n)}; }
};

// The token at the cursor, moving the cursor past the byte that ended it (a closing quote or a
// separator). A token that begins with a double quote runs to the next one; one that does not
// ends at a separator. An empty token leaves the cursor where the scan stopped.
// With bRead, the text is a read, which ends at its line feed or its first NUL: a quote that
// the read leaves open runs to its end, the line feed included, and the cursor never moves
// past the end. Without, the text is a line that only its NUL ends, a line feed in it is a
// separator, and the cursor moves past the NUL that ends a token (the caller stops there).
template <bool bRead = true>
[[gnu::always_inline]] inline Token NextToken(const char* pText, int& nCursor) {
    constexpr unsigned kSeparators = bRead ? kSeparatorByte : kSeparatorByte | kLineFeedByte;
    constexpr unsigned kEnds = bRead ? kReadEnd : kNulByte;
    int i = nCursor;
    while (ClassOf(pText[i]) & kSeparators)
        ++i;
    int nStart = i;
    if (pText[i] == '"') {
        nStart = ++i;
        while (!(ClassOf(pText[i]) & (kQuoteByte | kEnds)))
            ++i;
        if (bRead && pText[i] == '\n') {
            nCursor = i;
            return Token{pText + nStart, i + 1 - nStart};
        }
    } else {
        while (!(ClassOf(pText[i]) & (kSeparators | kEnds)))
            ++i;
    }
    const Token t{pText + nStart, i - nStart};
    nCursor = t.IsEmpty() || (bRead && (ClassOf(pText[i]) & kEnds)) ? i : i + 1;
    return t;
}

// An optional sign and the decimal digits after it, from p on and before pEnd, moving p past
// them; a value beyond the range of int is taken as the nearest end of the range rather than
// wrapped.
[[gnu::always_inline]] inline int SignedDigits(const char*& p, const char* pEnd) {
    const bool bNegative = p < pEnd && *p == '-';
    if (p < pEnd && (*p == '-' || *p == '+'))
        ++p;
    long long n = 0;
    for (; p < pEnd && ClassOf(*p) == kDigitByte; ++p) {
        n = n * 10 + (*p - '0');
        if (n > 1LL + INT_MAX)
            n = 1LL + INT_MAX; // enough to clamp either way; keeps n from overflowing
    }
    if (bNegative)
        n = -n;
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : int(n);
}

// A token read as a decimal integer, as atoi reads it: leading white space, a sign, the
// digits up to the first byte that is none; 0 when there are none.
inline int TokenInt(Token t) {
    const char* p = t.p;
    const char* const pEnd = t.p + t.n;
    while (p < pEnd && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    return SignedDigits(p, pEnd);
}

// A number of a read, and whether there was a token for it.
struct Number {
    bool bFound;
    int n;
};

// The next token read as TokenInt reads it, in one pass over its bytes; not found, as 0, when
// there is none.
[[gnu::always_inline]] inline Number NextNumber(const char* pRead, int& nCursor) {
    int i = nCursor;
    while (ClassOf(pRead[i]) == kSeparatorByte)
        ++i;
    const char* p = pRead + i;
    // An unquoted token starts with no white space, so its number is its first bytes. A short
    // number ends at the separator after it; only its digits are looked at.
    {
        const bool bNegative = *p == '-';
        const char* q = p + (bNegative || *p == '+');
        if (ClassOf(q[0]) == kDigitByte) {
            int n = q[0] - '0';
            int k = 1;
            for (; k < 9 && ClassOf(q[k]) == kDigitByte; ++k)
                n = n * 10 + (q[k] - '0');
            if (ClassOf(q[k]) == kSeparatorByte) {
                nCursor = int(q + k - pRead) + 1;
                return Number{true, bNegative ? -n : n};
            }
        }
    }
    if (*p == '"') {
        const Token t = NextToken(pRead, nCursor);
        return t.IsEmpty() ? Number{false, 0} : Number{true, TokenInt(t)};
    }
    // The token's end is found first; its number is read from the bytes before it.
    int nEnd = i;
    while (!(ClassOf(pRead[nEnd]) & (kSeparatorByte | kReadEnd)))
        ++nEnd;
    if (nEnd == i) {
        nCursor = i;
        return Number{false, 0};
    }
    const int n = SignedDigits(p, pRead + nEnd);
    nCursor = ClassOf(pRead[nEnd]) & kReadEnd ? nEnd : nEnd + 1;
    return Number{true, n};
}

// The tokens of a read one after the other, as NextToken cuts them and NextNumber reads them.
class ReadCursor {
public:
    explicit ReadCursor(const char* pRead) : m_pRead(pRead) {}
    [[gnu::always_inline]] Token Next() { return NextToken(m_pRead, m_nCursor); }
    [[gnu::always_inline]] Number NextNumber() { return figure::NextNumber(m_pRead, m_nCursor); }

private:
    const char* m_pRead;
    int m_nCursor = 0;
};

// Reads the complete pairs of numbers of the tokens, at most nMax of them, handing each to
// store(k, x, y); the number read. A pair whose y is missing ends the reading, as does a
// missing x.
template <class Store>
[[gnu::always_inline]] inline int ReadPairs(ReadCursor& tokens, int nMax, Store store) {
    int nPairs = 0;
    while (nPairs < nMax) {
        const Number x = tokens.NextNumber();
        if (!x.bFound)
            break;
        const Number y = tokens.NextNumber();
        if (!y.bFound)
            break;
        store(nPairs, x.n, y.n);
        ++nPairs;
    }
    return nPairs;
}

// What a read's first token makes of it.
enum class Statement {
    Skipped, // empty, or a comment: the token begins with "/"
    Record,  // a primitive of the record table: LINE, RECTANGLE, CYCLE, ARC, POLYGON
    End,
    Begin,
    Define, // "#DEFINE"
    Other,  // any other keyword
};

struct Keyword {
    Statement statement;
    const RecordKind* pKind; // the record's kind, for Statement::Record
};

// The record table's keywords, with their lengths known at compile time.
inline constexpr auto kRecordWords = [] {
    struct {
        std::string_view w[std::size(kRecordKinds)];
    } t{};
    for (size_t k = 0; k < std::size(kRecordKinds); ++k)
        if (kRecordKinds[k].lpszKeyword)
            t.w[k] = kRecordKinds[k].lpszKeyword;
    return t;
}();

// The token is the keyword (in upper case), its ASCII letters in either case.
inline bool IsWord(Token t, std::string_view keyword) {
    if (size_t(t.n) != keyword.size())
        return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        char c = t.p[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

// The keyword of a read, its ASCII letters in either case.
inline Keyword KeywordOf(Token t) {
    if (t.IsEmpty() || t.p[0] == '/')
        return {Statement::Skipped, nullptr};
    for (size_t k = 0; k < std::size(kRecordKinds); ++k)
        if (!kRecordWords.w[k].empty() && IsWord(t, kRecordWords.w[k]))
            return {Statement::Record, &kRecordKinds[k]};
    if (IsWord(t, "END"))
        return {Statement::End, nullptr};
    if (IsWord(t, "BEGIN"))
        return {Statement::Begin, nullptr};
    if (IsWord(t, "#DEFINE"))
        return {Statement::Define, nullptr};
    return {Statement::Other, nullptr};
}

// The fields of a BEGIN line after its keyword: the name, the type code, the second code, the
// upper and lower kV, the rectangle's left, top, right and bottom, and the focus count; the
// focus points follow.
inline constexpr int kBeginFields = 10;

// One read of bytes held in memory, as the file layer's ReadString makes it in text mode: at
// most kReadMax bytes, up to and including a line feed. A carriage return before a line feed
// is dropped, counted against the limit, so that a read that the limit ends on a carriage
// return takes the line feed after it too.
struct Cut {
    size_t nTaken;   // bytes of the input it takes
    size_t nLength;  // its length once the carriage return is dropped
    bool bCrDropped; // the input's bytes nLength - 1 and nLength are "\r\n", read as "\n"
};

inline Cut CutRead(std::string_view bytes) {
    const size_t nRoom = std::min(bytes.size(), size_t(kReadMax));
    const void* pFeed = std::memchr(bytes.data(), '\n', nRoom);
    const size_t n = pFeed ? size_t(static_cast<const char*>(pFeed) - bytes.data()) + 1 : nRoom;
    if (n > 0 && bytes[n - 1] == '\r' && n < bytes.size() && bytes[n] == '\n')
        return {n + 1, n, true};
    if (n > 1 && bytes[n - 1] == '\n' && bytes[n - 2] == '\r')
        return {n, n - 1, true};
    return {n, n, false};
}

} // namespace pelmora::figure
