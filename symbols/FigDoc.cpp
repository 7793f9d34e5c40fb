#include "symbols/FigDoc_p.h"

#include "platform/CLocale.h"
#include "platform/UiBackend.h"
#include "symbols/Figure.h"
#include "symbols/FigureRegistry_p.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

IMPLEMENT_DYNCREATE(CFigDoc, CDocument)

BEGIN_MESSAGE_MAP(CFigDoc, CDocument)
END_MESSAGE_MAP()

namespace {

using namespace pelmora::figure;

// A line of the file is read into a buffer of this size, so a read takes at most 254
// characters; a longer line goes on in the next read.
constexpr int kLineBuffer = 256;
constexpr UINT kLineRead = kLineBuffer - 1;
// Words the stream being read has room for before it first grows.
constexpr int kStreamRoom = 1024;

// Commas and ASCII white space; bytes from 0x80 up are never separators, so GBK text passes
// through whole.
// Looked up in a table: the loader asks for every byte of the file.
inline constexpr auto kSeparators = [] {
    struct {
        bool b[256] = {};
    } t;
    for (unsigned char c : {',', ' ', '\t', '\n', '\v', '\f', '\r'})
        t.b[c] = true;
    return t;
}();

// The loader's separators: the same without the line feed. A line read ends at its first line
// feed, so there the line feed ends the line as a NUL does, and a line cut where the stream
// holds it has no NUL, only its line feed.
inline constexpr auto kLineSeparators = [] {
    auto t = kSeparators;
    t.b[static_cast<unsigned char>('\n')] = false;
    return t;
}();

bool IsLineSeparator(char c) {
    return kLineSeparators.b[static_cast<unsigned char>(c)];
}

// The bytes that end a line the loader reads: its NUL and its line feed.
bool EndsLine(char c) {
    return c == '\0' || c == '\n';
}

// The bytes that end an unquoted token: the separators and the NUL that ends the line.
inline constexpr auto kTokenEnds = [] {
    auto t = kSeparators;
    t.b[0] = true;
    return t;
}();

bool EndsToken(char c) {
    return kTokenEnds.b[static_cast<unsigned char>(c)];
}

// A token of a line: its bytes in the line, quotes left out; empty at the line's end.
struct Token {
    const char* p = nullptr;
    int n = 0;
    bool IsEmpty() const { return n == 0; }
    CString Str() const { return CString(p, n); }
};

// The token at i, quotes left out, leaving i on the byte that ended it: the closing quote, a
// separator or the NUL that ends the line, which stops every scan, so no byte is counted
// against the line's length. Empty at the line's end.
// With bLine, the line is one the loader read, which its line feed ends too: a quote that the
// line leaves open runs to its end, the line feed included, as it runs to the NUL after the
// line feed when the line is in a buffer of its own; i is left on the line feed.
template <bool bLine = false>
[[gnu::always_inline]] inline Token Scan(const char* lpszLine, int& i) {
    const auto& separators = bLine ? kLineSeparators : kSeparators;
    while (separators.b[static_cast<unsigned char>(lpszLine[i])])
        ++i;
    bool bQuoted = false;
    if (lpszLine[i] == '"') {
        bQuoted = true;
        ++i;
    }
    const int nStart = i;
    if (bQuoted) {
        if constexpr (bLine) {
            while (lpszLine[i] != '"' && !EndsLine(lpszLine[i]))
                ++i;
            if (lpszLine[i] == '\n')
                return Token{lpszLine + nStart, i + 1 - nStart};
        } else {
            while (lpszLine[i] != '"' && lpszLine[i] != '\0')
                ++i;
        }
    } else {
        while (!EndsToken(lpszLine[i]))
            ++i;
    }
    return Token{lpszLine + nStart, i - nStart};
}

// The loader's next token from the cursor on, moving the cursor past the character that ended
// it, but never past the line's end.
[[gnu::always_inline]] inline Token NextIn(const char* lpszLine, int& nCursor) {
    int i = nCursor;
    const Token t = Scan<true>(lpszLine, i);
    nCursor = t.IsEmpty() || EndsLine(lpszLine[i]) ? i : i + 1;
    return t;
}

// An optional sign and the decimal digits after it, from p on while bMore(p) allows, moving p
// past them; a value beyond the range of int is taken as the nearest end of the range rather
// than wrapped.
template <class More> int SignedDigits(const char*& p, More bMore) {
    const bool bNegative = bMore(p) && *p == '-';
    if (bMore(p) && (*p == '-' || *p == '+'))
        ++p;
    long long n = 0;
    for (; bMore(p) && *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n > 1LL + INT_MAX)
            n = 1LL + INT_MAX; // enough to clamp either way; keeps n from overflowing
    }
    if (bNegative)
        n = -n;
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : int(n);
}

// A token read as a decimal integer, as atoi reads it.
// Read here rather than through the C library, which costs most of a load's time.
int TokenInt(Token t) {
    const char* p = t.p;
    const char* const pEnd = t.p + t.n;
    while (p < pEnd && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    return SignedDigits(p, [pEnd](const char* q) { return q < pEnd; });
}

// A number read from a line, and whether there was a token for it.
struct Number {
    bool bFound;
    int n;
};

// The next token read as TokenInt reads it, in one pass over its bytes; not found, as 0, when
// there is none. A quoted token takes the two steps, since it may hold white space before its
// digits. Inlined into the loader, which asks for every number of the file.
[[gnu::always_inline]] inline Number NextIntIn(const char* lpszLine, int& nCursor) {
    int i = nCursor;
    while (IsLineSeparator(lpszLine[i]))
        ++i;
    if (lpszLine[i] == '"') {
        const Token t = NextIn(lpszLine, nCursor);
        return t.IsEmpty() ? Number{false, 0} : Number{true, TokenInt(t)};
    }
    // An unquoted token starts with no white space, and neither a digit nor a sign ends one,
    // so its digits are read up to the first byte that is not one.
    const int nStart = i;
    const char* p = lpszLine + i;
    const int n = SignedDigits(p, [](const char*) { return true; });
    // Most numbers end at a separator; the token's first byte is none, so there was one.
    if (IsLineSeparator(*p)) {
        nCursor = int(p - lpszLine) + 1;
        return Number{true, n};
    }
    i = int(p - lpszLine);
    while (!EndsToken(lpszLine[i]))
        ++i;
    if (i == nStart) {
        nCursor = i;
        return Number{false, 0};
    }
    nCursor = EndsLine(lpszLine[i]) ? i : i + 1;
    return Number{true, n};
}

// Reads the complete pairs of numbers from the cursor on, at most nMax of them, handing each to
// store(k, x, y); the number read. A pair whose y is missing ends the reading, as its x is
// dropped.
template <class Store>
[[gnu::always_inline]] inline int ReadPairs(const char* lpszLine, int& nCursor, int nMax,
                                            Store store) {
    int nPairs = 0;
    while (nPairs < nMax) {
        const Number x = NextIntIn(lpszLine, nCursor);
        if (!x.bFound)
            break;
        const Number y = NextIntIn(lpszLine, nCursor);
        if (!y.bFound)
            break;
        store(nPairs, x.n, y.n);
        ++nPairs;
    }
    return nPairs;
}

// A token read as a real, as atof reads it, rounded once to single precision; out-of-range
// values become infinities.
float TokenFloat(Token t) {
    // A whole number of up to seven digits, with or without a sign, is exact in single
    // precision and is taken without the C library; anything else goes through it.
    {
        const char* p = t.p;
        const char* const pEnd = t.p + t.n;
        const bool bNegative = p < pEnd && *p == '-';
        if (p < pEnd && (*p == '-' || *p == '+'))
            ++p;
        const char* const pDigits = p;
        int n = 0;
        for (; p < pEnd && *p >= '0' && *p <= '9' && p - pDigits < 7; ++p)
            n = n * 10 + (*p - '0');
        if (p == pEnd && p > pDigits)
            return bNegative ? -float(n) : float(n);
    }
    char sz[kLineBuffer];
    const int n = t.n < kLineBuffer - 1 ? t.n : kLineBuffer - 1;
    std::memcpy(sz, t.p, size_t(n));
    sz[n] = '\0';
    return pelmora::AfxStrtof(sz);
}

// The token is the keyword of nLength letters, in either case (as MakeUpper and a comparison
// take it).
bool IsKeyword(Token t, const char* lpszKeyword, int nLength) {
    if (t.n != nLength)
        return false;
    for (int i = 0; i < nLength; ++i) {
        char c = t.p[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != lpszKeyword[i])
            return false;
    }
    return true;
}

template <int N> bool IsKeyword(Token t, const char (&szKeyword)[N]) {
    return IsKeyword(t, szKeyword, N - 1);
}

// The lengths of the record table's keywords, so that a token is compared only with the
// keywords as long as it is.
inline constexpr auto kKeywordLengths = [] {
    struct {
        int n[std::size(kRecordKinds)] = {};
    } t;
    for (size_t k = 0; k < std::size(kRecordKinds); ++k)
        t.n[k] = kRecordKinds[k].lpszKeyword
                     ? int(std::char_traits<char>::length(kRecordKinds[k].lpszKeyword))
                     : -1;
    return t;
}();

// The kind of record the keyword starts; nullptr when it starts none.
const RecordKind* RecordKindOf(Token t) {
    for (size_t k = 0; k < std::size(kRecordKinds); ++k)
        if (IsKeyword(t, kRecordKinds[k].lpszKeyword, kKeywordLengths.n[k]))
            return &kRecordKinds[k];
    return nullptr;
}

// The stream of the open definition as it is read: one array, reused by every definition,
// whose words up to the count are the stream and whose words beyond it are room to grow into,
// so that a record takes no growth of its own.
class StreamBuffer {
public:
    StreamBuffer() { m_words.SetSize(kStreamRoom); }
    int GetSize() const { return m_nUsed; }
    const DWORD* GetData() const { return m_words.GetData(); }
    void Clear() { m_nUsed = 0; }
    // Room for nMore words at the end, which the caller fills and then claims with Added.
    DWORD* Room(int nMore) {
        if (nMore > m_words.GetSize() - m_nUsed) {
            const long long nWanted = (long long)m_nUsed + nMore;
            const long long nDouble = 2LL * m_words.GetSize();
            if (nWanted > INT_MAX)
                AfxThrowMemoryException();
            m_words.SetSize(int(std::min<long long>(std::max(nWanted, nDouble), INT_MAX)));
        }
        return m_words.GetData() + m_nUsed;
    }
    void Added(int n) { m_nUsed += n; }
    void Append(LONG n) {
        *Room(1) = DWORD(n);
        ++m_nUsed;
    }
    void SetAt(int nIndex, LONG n) { m_words.GetData()[nIndex] = DWORD(n); }

private:
    CDWordArray m_words;
    int m_nUsed = 0;
};

// Gives the figure the first nWords words of the stream that was read for it, and the end
// marker, in storage of exactly that size.
void Close(CFigure& figure, const StreamBuffer& stream, int nWords) {
    CDWordArray& data = figure.m_data;
    data.SetSize(nWords + 1);
    if (nWords > 0)
        std::memcpy(data.GetData(), stream.GetData(), size_t(nWords) * sizeof(DWORD));
    data.SetAt(nWords, DWORD(kEnd));
}

// A figure pointer for each of the 65,536 codes, all null at first, in pages of 256 codes
// that are made when a code of theirs is first used: a load of a few figures zeroes a few
// pages, not the whole table.
class CodeTable {
public:
    CFigure*& operator[](WORD w) {
        std::unique_ptr<CFigure*[]>& page = m_pages[w >> 8];
        if (!page)
            page = std::make_unique<CFigure*[]>(256);
        return page[w & 0xFF];
    }

private:
    std::unique_ptr<CFigure*[]> m_pages[256];
};

} // namespace

void CFigDoc::Serialize(CArchive&) {}

CString CFigDoc::NextToken(char* lpszLine, int& nCursor) {
    if (!lpszLine || nCursor < 0)
        return CString();
    if (nCursor >= int(std::strlen(lpszLine)))
        return CString();
    int i = nCursor;
    const Token t = Scan(lpszLine, i);
    nCursor = t.IsEmpty() ? i : i + 1;
    return t.Str();
}

void CFigDoc::LoadFigures(CStdioFile* pFile, const char* lpszPathName) {
    // A line is cut where the stream's buffer holds it when the file is a plain CStdioFile; a
    // line that the buffer does not hold whole, and every line of a file of another class
    // (whose ReadString may be its own), is read with ReadString into szLine. A line in place
    // keeps the carriage return before its line feed that ReadString drops in text mode. The
    // return is a separator, so the only token it changes is a quote that the line leaves
    // open, which then ends "\r\n" rather than "\n"; and no such token is read for its bytes:
    // as a number, white space after the digits does not count; as a keyword, it is none; as
    // a name or a bound, it takes the fields after it, and the line is malformed.
    char szLine[kLineBuffer];
    const char* lpszLine = szLine;
    const bool bInPlace = typeid(*pFile) == typeid(CStdioFile);
    int nLine = 0;    // reads so far; a long line's continuation counts as a line of its own
    int nFigures = 0; // definitions that built a figure, displaced ones included
    BOOL bError = FALSE;
    CFigure* pOpen = nullptr; // the figure whose definition is open
    WORD wOpen = 0;           // and its code
    int nComplete = 0;        // words of the open figure's stream in complete records
    // The open figure's stream as it is read, which the figure gets whole at its END: one
    // array, reused by every definition, rather than a stream of each figure's own that grows
    // and is then cut down.
    StreamBuffer stream;
    // The figure this load registered under each code, by code. One that a later figure of the
    // same code displaces is unreachable, and nothing but this load knows of it. Between boxes
    // only this load changes the registry, so an entry here is always the registry's own entry
    // for its code; after a box the entries that are not are dropped.
    CodeTable made;
    // The codes whose entry in made is set, each once (and perhaps some whose entry was
    // dropped), so that what a box may have changed is checked without a walk of every code.
    std::vector<WORD> madeCodes;
    auto forgetMade = [&] {
        for (WORD w : madeCodes)
            made[w] = nullptr;
        madeCodes.clear();
    };

    // A box runs a message loop, and a handler of the host's may empty or reload the registry
    // while it is up. After a box only the figures that the registry still holds as this
    // load made them are this load's; the open definition goes on only if its figure is one.
    // When the registry's map has not changed at all since just before the box, nothing needs
    // checking; after a box whose moment is not known (bKnown false), everything does. The
    // clearings are counted from the end of the last box, so that one box's clearing does not
    // disown the figures that the load makes after it.
    unsigned long long nClearings = FigureRegistry::Clearings();
    auto afterBox = [&](WORD wOpen, unsigned long long nGeneration, bool bKnown) {
        const unsigned long long nNow = FigureRegistry::Clearings();
        if (nNow != nClearings) {
            // Every figure of this load was freed; a figure of the registry now may sit at the
            // address of one of them and still be another's.
            nClearings = nNow;
            forgetMade();
            pOpen = nullptr;
            return;
        }
        if (!bKnown || FigureRegistry::Generation() != nGeneration) {
            size_t nKept = 0;
            for (WORD w : madeCodes)
                if (made[w] && FigureRegistry::Find(w) == made[w])
                    madeCodes[nKept++] = w;
                else
                    made[w] = nullptr;
            madeCodes.resize(nKept);
        }
        pOpen = made[wOpen];
    };
    auto next = [&](int& nCursor) { return NextIn(lpszLine, nCursor); };
    // 0 for a missing number, as atoi reads an empty token.
    auto value = [&](int& nCursor) { return NextIntIn(lpszLine, nCursor).n; };

    try {
        for (;;) {
            UINT nLength;
            lpszLine = bInPlace ? pFile->ReadLineInPlace(kLineRead, nLength) : nullptr;
            if (!lpszLine) {
                if (!pFile->ReadString(szLine, kLineRead))
                    break;
                lpszLine = szLine;
            }
            if (nLine < INT_MAX)
                ++nLine;
            int nCursor = 0;
            const Token keyword = next(nCursor);
            if (keyword.IsEmpty() || keyword.p[0] == '/')
                continue;

            if (pOpen) {
                StreamBuffer& data = stream;
                const RecordKind* pKind = RecordKindOf(keyword);
                if (pKind && !pKind->bPointList) {
                    // The record's words are stored in place, in room made for all of them at
                    // once.
                    DWORD* pWords = data.Room(pKind->nFixedWords);
                    pWords[0] = DWORD(pKind->nOpcode);
                    for (int k = 1; k < pKind->nFixedWords; ++k)
                        pWords[k] = DWORD(value(nCursor));
                    data.Added(pKind->nFixedWords);
                } else if (pKind) {
                    data.Append(pKind->nOpcode);
                    data.Append(value(nCursor));
                    // The count stored is that of the complete pairs the line holds, at most
                    // the count given: a dangling x is dropped and a negative count is 0, so
                    // the record is exactly as long as its count says.
                    const int nCount = value(nCursor);
                    const int nCountAt = data.GetSize();
                    data.Append(0);
                    const int nPairs = ReadPairs(lpszLine, nCursor, nCount, [&](int, int x, int y) {
                        DWORD* pPair = data.Room(2);
                        pPair[0] = DWORD(x);
                        pPair[1] = DWORD(y);
                        data.Added(2);
                    });
                    data.SetAt(nCountAt, nPairs);
                } else if (IsKeyword(keyword, "END")) {
                    Close(*pOpen, data, data.GetSize());
                    data.Clear();
                    pOpen = nullptr;
                } else {
                    // Not allowed inside a definition (BEGIN and #DEFINE included): skipped.
                    bError = TRUE;
                }
                nComplete = data.GetSize();
                continue;
            }

            if (IsKeyword(keyword, "#DEFINE")) {
                const Token name = next(nCursor);
                const Token value = next(nCursor);
                if (name.IsEmpty() || value.IsEmpty())
                    bError = TRUE;
                continue;
            }
            if (!IsKeyword(keyword, "BEGIN"))
                continue;

            // Name, type code, second code, upper kV, lower kV, left, top, right, bottom and
            // the number of focus points.
            // The name and the bounds are kept as tokens; the codes, the rectangle and the
            // count are read as numbers as they are cut.
            Token name, upper, lower;
            int nNumber[10] = {};
            bError = FALSE;
            for (int k = 0; k < 10; ++k) {
                bool bFound;
                if (k == 0 || k == 3 || k == 4) {
                    const Token token = next(nCursor);
                    (k == 0 ? name : k == 3 ? upper : lower) = token;
                    bFound = !token.IsEmpty();
                } else {
                    const Number number = NextIntIn(lpszLine, nCursor);
                    nNumber[k] = number.n;
                    bFound = number.bFound;
                }
                if (!bFound)
                    bError = TRUE;
            }
            if (bError) {
                forgetMade();
                CFigure::RemoveAllFigures();
                CString sText;
                sText.Format(pelmora::AfxUtf8("在第%d行发现未知格式数据!\n"), nLine);
                AfxMessageBox(sText, MB_OK | MB_ICONERROR, 0);
                break;
            }

            // The focus points follow on the same line. Points are allocated only for those
            // the line holds, and one more when one is missing (its figure then has none
            // reachable), so no count can make the load allocate more than the line holds.
            // The points are read here once, the complete pairs up to the count: a pair takes
            // at least three bytes of the line, so no line holds more than the array's room.
            const int nFocus = nNumber[9];
            constexpr int kMaxPairs = kLineBuffer / 2;
            int nFocusX[kMaxPairs], nFocusY[kMaxPairs];
            const int nPairs =
                ReadPairs(lpszLine, nCursor, std::min(nFocus, kMaxPairs), [&](int k, int x, int y) {
                    nFocusX[k] = x;
                    nFocusY[k] = y;
                });
            const int nAlloc = nPairs < nFocus ? nPairs + 1 : nFocus;

            CRect rc(nNumber[5], nNumber[6], nNumber[7], nNumber[8]);
            const WORD wType = WORD(unsigned(nNumber[1]));
            // The registry's entry for the code when this load made it, which the new figure
            // displaces and which is freed; none when the entry is another's or there is none.
            CFigure* const pPrevious = made[wType];
            if (!pPrevious)
                madeCodes.push_back(wType);
            CString sName = name.Str();
            CFigure* pFigure = new CFigure(wType, "", rc, nAlloc);
            pFigure->m_sBlockName = std::move(sName);
            made[wType] = pFigure;
            delete pPrevious;
            pFigure->m_wParam = WORD(unsigned(nNumber[2]));
            pFigure->m_fUpper = TokenFloat(upper);
            pFigure->m_fLower = TokenFloat(lower);
            pOpen = pFigure;
            wOpen = wType;
            nComplete = 0;
            stream.Clear();

            for (int i = 0; i < nFocus; ++i) {
                bError = i >= nPairs;
                if (bError) {
                    pFigure->m_nFocus = 0;
                    CString sText;
                    sText.Format(
                        pelmora::AfxUtf8("在第%d行未发现第%d个连接点数据!连接点数据被忽略\n"),
                        nLine, i);
                    pFigure = nullptr;
                    const unsigned long long nGeneration = FigureRegistry::Generation();
                    AfxMessageBox(sText, MB_OK | MB_ICONERROR, 0);
                    afterBox(wOpen, nGeneration, true);
                    break;
                }
                pFigure->SetFocusPoint(i, nFocusX[i], nFocusY[i]);
            }
            if (nFigures < INT_MAX)
                ++nFigures;
        }
        // A definition that the file leaves open is closed, so its stream can be drawn.
        if (pOpen)
            Close(*pOpen, stream, stream.GetSize());
    } catch (...) {
        // The figures built so far stay registered; the open one loses the record that was
        // cut short and gets its end marker. A box may have been up when the exception came.
        if (pOpen) {
            try {
                afterBox(wOpen, 0, false);
                if (pOpen)
                    Close(*pOpen, stream, nComplete);
            } catch (CException* e) {
                e->Delete();
            } catch (...) {
            }
        }
        throw;
    }

    if (m_bShowMessage && !bError) {
        CString sText;
        sText.Format(pelmora::AfxUtf8("装载图图形文件%s成功!\n\n\n总共装载图符%d个。"),
                     lpszPathName ? lpszPathName : "", nFigures);
        AfxMessageBox(sText, MB_OK | MB_ICONINFORMATION, 0);
        CFigure::SetFileName(lpszPathName);
    }
}

BOOL CFigDoc::OnOpenDocument(const char* lpszPathName) {
    CFileException fe;
    CStdioFile file;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite | CFile::typeText, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    BOOL bWaiting = FALSE;
    CException* pFailure = pelmora::AfxTryAll([&] {
        DeleteContents();
        SetModifiedFlag(TRUE);
        BeginWaitCursor();
        bWaiting = TRUE;
        LoadFigures(&file, lpszPathName);
        file.Close();
        bWaiting = FALSE;
        EndWaitCursor();
        SetModifiedFlag(FALSE);
    });
    if (!pFailure)
        return TRUE;
    file.Abort();
    DeleteContents();
    if (bWaiting)
        EndWaitCursor();
    ReportAndDeleteException(lpszPathName, pFailure, FALSE);
    return FALSE;
}

int CFigure::OpenFigureFile(const char* lpszPathName, int bShowMessage) {
    if (!pelmora::figure::FigureRegistry::IsEmpty())
        RemoveAllFigures();
    CFigDoc doc;
    doc.m_bShowMessage = bShowMessage ? TRUE : FALSE;
    return doc.OnOpenDocument(lpszPathName);
}
