// The text of a symbol file as the loader reads it: how the bytes are cut into reads, a read
// into tokens and a token into a keyword or a number. The loader and `pelmora figures --check`
// both read by these rules, so that what the check says of a file is what the loader does.
#pragma once

#include "symbols/Figure.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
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
    // number ends at the separator or the read's end after it; only its digits are looked at.
    {
        const bool bNegative = *p == '-';
        const char* q = p + (bNegative || *p == '+');
        if (ClassOf(q[0]) == kDigitByte) {
            int n = q[0] - '0';
            int k = 1;
            for (; k < 9 && ClassOf(q[k]) == kDigitByte; ++k)
                n = n * 10 + (q[k] - '0');
            if (const unsigned c = ClassOf(q[k]); c & (kSeparatorByte | kReadEnd)) {
                nCursor = int(q + k - pRead) + (c == kSeparatorByte);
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
    // The rest of the read, from the cursor on.
    const char* Rest() const { return m_pRead + m_nCursor; }
    // The next nCount tokens read as numbers into pOut, 0 for each that is missing.
    [[gnu::always_inline]] void Numbers(DWORD* pOut, int nCount) {
        for (int k = 0; k < nCount; ++k)
            pOut[k] = DWORD(NextNumber().n);
    }

private:
    const char* m_pRead;
    int m_nCursor = 0;
};

// Bytes after the byte that ends a read that SplitRead may look at, as it takes sixteen bytes at
// a time: a buffer of reads that it splits keeps this many readable bytes after each read's end.
inline constexpr int kReadPadding = 16;

// The tokens of a short read that holds no double quote, all found at once, sixteen bytes at
// a time, as two masks of the read's bytes, their starts and their ends; then taken one after
// the other, the same tokens as NextToken cuts and the same numbers as NextNumber reads. The
// bounds of the tokens are found without a branch on the bytes, and a number is read from its
// known bytes, so that the numbers of a line do not wait for each other and a line's pattern of
// digits and signs costs no mispredicted branch. A read with a quote, or one that does not end
// within its first 64 bytes, is left to ReadCursor.
class SplitRead {
public:
    // Finds the tokens of the read, which kReadPadding readable bytes follow; false, with no
    // tokens, when the read holds a double quote or is longer than 63 bytes.
    bool Split(const char* pRead) {
        m_pRead = pRead;
        std::uint64_t nToken = 0; // the bytes of the read's tokens
        for (int nOffset = 0; nOffset < 64; nOffset += 16) {
            const Masks m = MasksOf(pRead + nOffset);
            // Only the bytes before the read's end belong to it.
            const unsigned nBefore = m.nEnds ? (m.nEnds & (0u - m.nEnds)) - 1 : 0xFFFFu;
            if (m.nQuotes & nBefore)
                break;
            nToken |= std::uint64_t(~m.nSeparators & nBefore) << nOffset;
            if (m.nEnds) {
                // A token's first byte follows a byte of no token; the byte after its last is
                // of no token, and is at most the read's end.
                m_nStarts = nToken & ~(nToken << 1);
                m_nEnds = ~nToken & (nToken << 1);
                m_nEnd = nOffset + __builtin_ctz(m.nEnds);
                return true;
            }
        }
        m_nStarts = m_nEnds = 0;
        return false;
    }
    // Where the read that Split found ends: its line feed or its first NUL.
    int End() const { return m_nEnd; }
    [[gnu::always_inline]] Token Next() {
        if (!m_nStarts)
            return Token{};
        const int nStart = __builtin_ctzll(m_nStarts);
        const int nEnd = __builtin_ctzll(m_nEnds);
        m_nStarts &= m_nStarts - 1;
        m_nEnds &= m_nEnds - 1;
        return Token{m_pRead + nStart, nEnd - nStart};
    }
    [[gnu::always_inline]] Number NextNumber() {
        const Token t = Next();
        return t.IsEmpty() ? Number{false, 0} : Number{true, NumberOf(t.p, t.n)};
    }
    // The next nCount tokens read as numbers into pOut, 0 for each that is missing.
    [[gnu::always_inline]] void Numbers(DWORD* pOut, int nCount) {
        std::uint64_t nStarts = m_nStarts, nEnds = m_nEnds;
        for (int k = 0; k < nCount; ++k) {
            int n = 0;
            if (nStarts) {
                const int nStart = __builtin_ctzll(nStarts);
                n = NumberOf(m_pRead + nStart, __builtin_ctzll(nEnds) - nStart);
                nStarts &= nStarts - 1;
                nEnds &= nEnds - 1;
            }
            pOut[k] = DWORD(n);
        }
        m_nStarts = nStarts;
        m_nEnds = nEnds;
    }

private:
    struct Masks {
        unsigned nSeparators; // separators and read ends
        unsigned nEnds;       // line feeds and NULs
        unsigned nQuotes;
    };
    // The classes of sixteen bytes as bit masks, byte 0 in bit 0, as the byte table has them.
    [[gnu::always_inline]] static Masks MasksOf(const char* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // '\t', '\n', '\v', '\f' and '\r' are 9 to 13.
        const __m128i r = _mm_sub_epi8(v, _mm_set1_epi8(9));
        const __m128i nControls = _mm_cmpeq_epi8(_mm_min_epu8(r, _mm_set1_epi8(4)), r);
        const __m128i nBlanks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                             _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
        const __m128i nEnds = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                           _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        const __m128i nSeparators = _mm_or_si128(_mm_or_si128(nControls, nBlanks), nEnds);
        return Masks{unsigned(_mm_movemask_epi8(nSeparators)), unsigned(_mm_movemask_epi8(nEnds)),
                     unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))))};
    }

    // The number of an unquoted token of nLength bytes at p: its sign and the digits after it.
    // Up to eight digits are taken as one word, from the token's own bytes.
    [[gnu::always_inline]] static int NumberOf(const char* p, int nLength) {
        const bool bNegative = *p == '-';
        const int nSign = bNegative | (*p == '+');
        const int nDigits = nLength - nSign;
        if (nDigits > 0 && nDigits <= 4) {
            // The same in one half of the word, for the short numbers that most are.
            std::uint32_t v;
            std::memcpy(&v, p + nSign, sizeof v);
            const std::uint32_t x = (v - 0x30303030u) << (32 - 8 * nDigits);
            if (!((x | (x + 0x76767676u)) & 0x80808080u)) {
                // Each byte is ten times its digit and the next digit, the first and third
                // being the two pairs.
                const std::uint32_t d = x * 10 + (x >> 8);
                const int n = int((d & 0xFF) * 100 + ((d >> 16) & 0xFF));
                return bNegative ? -n : n;
            }
        } else if (nDigits > 0 && nDigits <= 8) {
            std::uint64_t v;
            std::memcpy(&v, p + nSign, sizeof v);
            // Each byte becomes its digit's value; then the token's bytes move to the word's
            // top, those after them out of it, and zeros come in below them as leading zeros.
            // A byte below '0' borrows from the one after it, never from one before it, so the
            // first byte that is no digit is always seen.
            const std::uint64_t x = (v - 0x3030303030303030ULL) << (64 - 8 * nDigits);
            // A byte that is no digit has its high bit set: one below '0' by the borrow, one
            // above '9' once 0x76 is added to it.
            const std::uint64_t nNotDigits =
                (x | (x + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
            if (!nNotDigits) {
                // Pairs, fours and the eight are combined, the first byte the most significant.
                std::uint64_t d = (x * 2561) >> 8;
                d = ((d & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
                const int n = int(((d & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32);
                return bNegative ? -n : n;
            }
        }
        return SignedDigits(p, p + nLength);
    }

    const char* m_pRead = nullptr;
    // The tokens not yet taken: a bit for each one's first byte, and one for the byte after its
    // last.
    std::uint64_t m_nStarts = 0;
    std::uint64_t m_nEnds = 0;
    int m_nEnd = 0;
};

// Reads the complete pairs of numbers of the tokens, at most nMax of them, handing each to
// store(k, x, y); the number read. A pair whose y is missing ends the reading, as does a
// missing x.
template <class Cursor, class Store>
[[gnu::always_inline]] inline int ReadPairs(Cursor& tokens, int nMax, Store store) {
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

// Every keyword, the record table's and the others, found by its length and the low five bits
// of its first byte (the same for a letter in either case): a token is compared with the one
// keyword that its length and first byte leave, if any, rather than with each in turn.
inline constexpr struct Keywords {
    static constexpr int kLengths = 16;
    struct Entry {
        std::string_view word;
        Keyword keyword;
        char padded[16] = {}; // the word and zeros after it
    };
    Entry entries[std::size(kRecordKinds) + 3] = {};
    unsigned char index[kLengths][32] = {}; // 1 + the entry's place; 0 for none
    constexpr Keywords() {
        int n = 0;
        for (const RecordKind& kind : kRecordKinds)
            if (kind.lpszKeyword)
                entries[n++] = {kind.lpszKeyword, {Statement::Record, &kind}};
        entries[n++] = {"END", {Statement::End, nullptr}};
        entries[n++] = {"BEGIN", {Statement::Begin, nullptr}};
        entries[n++] = {"#DEFINE", {Statement::Define, nullptr}};
        for (int k = 0; k < n; ++k) {
            for (size_t i = 0; i < entries[k].word.size(); ++i)
                entries[k].padded[i] = entries[k].word[i];
            unsigned char& at = index[entries[k].word.size()][entries[k].word[0] & 0x1F];
            if (at)
                throw "two keywords of one length and first byte";
            at = static_cast<unsigned char>(k + 1);
        }
    }
} kKeywords;

// The keyword of a read, its ASCII letters in either case.
inline Keyword KeywordOf(Token t) {
    if (t.IsEmpty() || t.p[0] == '/')
        return {Statement::Skipped, nullptr};
    if (t.n < Keywords::kLengths)
        if (const int k = kKeywords.index[t.n][t.p[0] & 0x1F];
            k && IsWord(t, kKeywords.entries[k - 1].word))
            return kKeywords.entries[k - 1].keyword;
    return {Statement::Other, nullptr};
}

// KeywordOf for a token of a read that kReadPadding readable bytes follow: its bytes are
// compared with the keyword's sixteen at a time, their letters folded at once, so that the
// keywords of differing lengths that a file mixes cost no mispredicted branch.
[[gnu::always_inline]] inline Keyword PaddedKeywordOf(Token t) {
    if (t.IsEmpty() || t.p[0] == '/')
        return {Statement::Skipped, nullptr};
    if (t.n >= Keywords::kLengths)
        return {Statement::Other, nullptr};
    const int k = kKeywords.index[t.n][t.p[0] & 0x1F];
    const Keywords::Entry& entry = kKeywords.entries[k ? k - 1 : 0];
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.p));
    // 'a' to 'z' lose 0x20; bytes from 0x80 up are negative here and stay as they are.
    const __m128i nLower = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('a' - 1)),
                                         _mm_cmpgt_epi8(_mm_set1_epi8('z' + 1), v));
    const __m128i nUpper = _mm_sub_epi8(v, _mm_and_si128(nLower, _mm_set1_epi8(0x20)));
    const unsigned nSame = unsigned(_mm_movemask_epi8(
        _mm_cmpeq_epi8(nUpper, _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry.padded)))));
    const unsigned nWanted = (1u << t.n) - 1;
    if (k && (nSame & nWanted) == nWanted)
        return entry.keyword;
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
