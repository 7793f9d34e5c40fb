#include "symbols/FigDoc_p.h"

#include "platform/CLocale.h"
#include "platform/UiBackend.h"
#include "symbols/Figure.h"
#include "symbols/FigureRegistry_p.h"
#include "symbols/FigureText_p.h"

#include <algorithm>
#include <bitset>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

IMPLEMENT_DYNCREATE(CFigDoc, CDocument)

BEGIN_MESSAGE_MAP(CFigDoc, CDocument)
END_MESSAGE_MAP()

namespace {

using namespace pelmora::figure;

// Words the stream being read has room for before it first grows.
constexpr int kStreamRoom = 1024;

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
    char sz[kReadMax + 2];
    const int n = std::min(t.n, kReadMax + 1);
    std::memcpy(sz, t.p, size_t(n));
    sz[n] = '\0';
    return pelmora::AfxStrtof(sz);
}

// The reads of an open symbol file, one at a time, each ended by its line feed or a NUL.
// A plain CStdioFile that the document opened in text mode is read in blocks, straight into
// a buffer of the loader's, and cut into reads there by CutRead, the rule by which
// ReadString cuts them. A read that the block holds is left where it is, with the carriage
// return before its line feed that ReadString drops. The return is a separator, so the only
// token it changes is a quote that the read leaves open, which then ends "\r\n" rather than
// "\n"; and no such token is read for its bytes: as a number, white space after the digits
// does not count; as a keyword, it is none; as a name or a bound, it takes the fields after it,
// and the line is malformed. A read that the limit cuts without a line feed is copied out with
// a NUL after it. Any other file is read with its ReadString, which a file of a class of its
// own may have made its own.
class Reads {
public:
    Reads(CStdioFile* pFile, bool bBlocks) : m_pFile(pFile) {
        if (bBlocks)
            m_pBlock = std::make_unique<char[]>(kBlock + kReadMax + 2 + kReadPadding);
    }
    // The next read; nullptr at the end of the file. bSplit tells whether split holds its
    // tokens. The block's reads are split where they stand, and a read whose line feed the
    // split finds needs no other search for its end.
    const char* Next(SplitRead& split, bool& bSplit) {
        if (!m_pBlock) {
            if (!m_pFile->ReadString(m_szRead, kReadMax + 1))
                return nullptr;
            bSplit = split.Split(m_szRead);
            return m_szRead;
        }
        // Enough bytes for a whole read and the one after it, which CutRead looks at when the
        // read ends on a carriage return.
        if (m_nEnd - m_nBegin <= size_t(kReadMax) && !m_bEof)
            Fill();
        if (m_nBegin == m_nEnd)
            return nullptr;
        char* const pRead = m_pBlock.get() + m_nBegin;
        // A read that ends at a NUL before its line feed has the tokens of the bytes before the
        // NUL wherever it is read from; only its end is CutRead's to find.
        bSplit = split.Split(pRead);
        if (bSplit && pRead[split.End()] == '\n') {
            m_nBegin += size_t(split.End()) + 1;
            return pRead;
        }
        const Cut cut = CutRead(std::string_view(pRead, m_nEnd - m_nBegin));
        m_nBegin += cut.nTaken;
        if (pRead[cut.nTaken - 1] == '\n' || m_nBegin == m_nEnd)
            return pRead; // its line feed or the NUL after the file's last byte ends it
        std::memcpy(m_szRead, pRead, cut.nLength);
        m_szRead[cut.nLength] = '\0';
        return m_szRead;
    }

private:
    static constexpr size_t kBlock = 64 * 1024;

    // Moves what is left of the block to its start and reads the next block after it.
    void Fill() {
        char* const p = m_pBlock.get();
        const size_t nLeft = m_nEnd - m_nBegin;
        std::memmove(p, p + m_nBegin, nLeft);
        m_nBegin = 0;
        m_nEnd = nLeft;
        // A whole block after what is left: a request of the stream's own buffer size (the file
        // layer's 64 KiB) is read straight into the block by the C library, while one of any
        // other size would take its last bytes through the stream's buffer, which it then fills
        // with the bytes of the next request and copies out again.
        while (!m_bEof && m_nEnd < nLeft + kBlock) {
            const UINT nRead = m_pFile->Read(p + m_nEnd, UINT(nLeft + kBlock - m_nEnd));
            m_nEnd += nRead;
            m_bEof = nRead == 0;
        }
        // The file's last read ends at a NUL when no line feed ends it; the padding after it,
        // which the reads' tokens are found over sixteen bytes at a time, is zeros.
        std::memset(p + m_nEnd, 0, 1 + kReadPadding);
    }

    CStdioFile* m_pFile;
    std::unique_ptr<char[]> m_pBlock; // a read carried over, the block, a NUL and the padding
    size_t m_nBegin = 0;              // the next read's start in the block
    size_t m_nEnd = 0;                // the end of the bytes read into the block
    bool m_bEof = false;
    char m_szRead[kReadMax + 2 + kReadPadding] = {};
};

// The stream of the open definition as it is read: one array, reused by every definition,
// whose words up to the count are the stream and whose words beyond it are room to grow into,
// so that a record takes no growth of its own.
class StreamBuffer {
public:
    StreamBuffer() {
        m_words.SetSize(kStreamRoom);
        m_pWords = m_words.GetData();
        m_nRoom = m_words.GetSize();
    }
    int GetSize() const { return m_nUsed; }
    const DWORD* GetData() const { return m_pWords; }
    void Clear() { m_nUsed = 0; }
    // Room for nMore words at the end, which the caller fills and then claims with Added.
    DWORD* Room(int nMore) {
        if (nMore > m_nRoom - m_nUsed) [[unlikely]]
            Grow(nMore);
        return m_pWords + m_nUsed;
    }
    void Added(int n) { m_nUsed += n; }
    void Append(LONG n) {
        *Room(1) = DWORD(n);
        ++m_nUsed;
    }
    void SetAt(int nIndex, LONG n) { m_pWords[nIndex] = DWORD(n); }

private:
    // Makes the room, twice the array's size or more; kept out of the records' path.
    [[gnu::noinline]] void Grow(int nMore) {
        const long long nWanted = (long long)m_nUsed + nMore;
        const long long nDouble = 2LL * m_nRoom;
        if (nWanted > INT_MAX)
            AfxThrowMemoryException();
        m_words.SetSize(int(std::min<long long>(std::max(nWanted, nDouble), INT_MAX)));
        m_pWords = m_words.GetData();
        m_nRoom = m_words.GetSize();
    }

    CDWordArray m_words;
    // The array's words and their count, as the records are stored in them.
    DWORD* m_pWords = nullptr;
    int m_nRoom = 0;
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
// that are made when a code of theirs is first set: a load of a few figures zeroes a few
// pages, not the whole table.
class CodeTable {
public:
    CFigure* Get(WORD w) const {
        const std::unique_ptr<CFigure*[]>& page = m_pages[w >> 8];
        return page ? page[w & 0xFF] : nullptr;
    }
    void Set(WORD w, CFigure* pFigure) {
        std::unique_ptr<CFigure*[]>& page = m_pages[w >> 8];
        if (!page)
            page = std::make_unique<CFigure*[]>(256);
        page[w & 0xFF] = pFigure;
    }

private:
    std::unique_ptr<CFigure*[]> m_pages[256];
};

// The figures of the registry that this load made, by code: a load frees its own figures that
// later ones of the same code displace, and no other. While the registry holds nothing but the
// load's figures, its entry for a code is the load's and nothing more is kept: so it is when
// the registry was empty as the load began, until the first box, since between boxes only the
// load changes the registry. From the first box on, or from the start when the registry held
// figures of another's, the load's figures are kept by code.
class LoadedFigures {
public:
    LoadedFigures()
        : m_bRegistryIsOurs(FigureRegistry::IsEmpty()), m_nClearings(FigureRegistry::Clearings()) {}

    // The load's figure under the code, which a new one of the code displaces; nullptr when
    // the code has none of the load's.
    CFigure* Find(WORD w) const {
        if (m_bRegistryIsOurs)
            return m_used[w] ? FigureRegistry::Find(w) : nullptr;
        return m_made.Get(w);
    }
    // The figure that the load has just made and registered under the code.
    void Made(WORD w, CFigure* pFigure) {
        if (m_bRegistryIsOurs) {
            m_used[w] = true;
            return;
        }
        if (!m_made.Get(w))
            m_codes.push_back(w);
        m_made.Set(w, pFigure);
    }
    // The registry is about to be emptied: none of its figures is the load's any more.
    void Forget() {
        m_used.reset();
        for (WORD w : m_codes)
            m_made.Set(w, nullptr);
        m_codes.clear();
    }

    // A box runs a message loop, and a handler of the host's may empty or reload the registry
    // while it is up. From here on the load's figures are kept by code, so that after the box
    // they can be told from another's. Answers the registry's generation for AfterBox.
    unsigned long long BeforeBox() {
        if (m_bRegistryIsOurs) {
            FigureRegistry::ForEach([this](WORD w, CFigure* pFigure) {
                m_codes.push_back(w);
                m_made.Set(w, pFigure);
            });
            m_bRegistryIsOurs = false;
        }
        return FigureRegistry::Generation();
    }
    // After a box: only the figures that the registry still holds as this load made them are
    // the load's. When the registry's map has not changed at all since BeforeBox answered
    // nGeneration, nothing needs checking; after a box whose moment is not known (bKnown
    // false), everything does. The clearings are counted from the end of the last box, so that
    // one box's clearing does not disown the figures that the load makes after it. Answers the
    // load's figure under wOpen, if it still has one.
    CFigure* AfterBox(WORD wOpen, unsigned long long nGeneration, bool bKnown) {
        if (m_bRegistryIsOurs)
            // No box has run: the open figure is the registry's entry.
            return FigureRegistry::Find(wOpen);
        const unsigned long long nNow = FigureRegistry::Clearings();
        if (nNow != m_nClearings) {
            // Every figure of this load was freed; a figure of the registry now may sit at the
            // address of one of them and still be another's.
            m_nClearings = nNow;
            Forget();
            return nullptr;
        }
        if (!bKnown || FigureRegistry::Generation() != nGeneration) {
            size_t nKept = 0;
            for (WORD w : m_codes)
                if (CFigure* pFigure = m_made.Get(w); pFigure && FigureRegistry::Find(w) == pFigure)
                    m_codes[nKept++] = w;
                else
                    m_made.Set(w, nullptr);
            m_codes.resize(nKept);
        }
        return m_made.Get(wOpen);
    }

private:
    bool m_bRegistryIsOurs;
    // While the registry is the load's: the codes that it has made a figure of, so that only a
    // code used before is looked up.
    std::bitset<65536> m_used;
    unsigned long long m_nClearings;
    CodeTable m_made;
    // The codes whose entry in m_made is set, each once (and perhaps some whose entry was
    // dropped), so that what a box may have changed is checked without a walk of every code.
    std::vector<WORD> m_codes;
};

// One load of a symbol file, read by read: the counts that the boxes and the summary show, the
// error flag, the open definition and its stream, and the load's figures.
class FigureLoad {
public:
    // Takes one read of the file, whose tokens split holds when bSplit; false when the load
    // ends with it.
    bool Read(const char* pRead, SplitRead& split, bool bSplit);
    // The end of the file: a definition that the file leaves open is closed, so its stream can
    // be drawn.
    void Finish() {
        if (m_pOpen)
            Close(*m_pOpen, m_stream, m_stream.GetSize());
    }
    // An exception ends the load: the figures built so far stay registered; the open one loses
    // the record that was cut short and gets its end marker. A box may have been up when the
    // exception came.
    void Abandon() {
        if (!m_pOpen)
            return;
        try {
            m_pOpen = m_figures.AfterBox(m_wOpen, 0, false);
            if (m_pOpen)
                Close(*m_pOpen, m_stream, m_nComplete);
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
    }
    BOOL HasError() const { return m_bError; }
    int FigureCount() const { return m_nFigures; }

private:
    template <class Tokens> bool Take(Tokens& tokens);
    template <class Tokens> void Inside(const Keyword& keyword, Tokens& tokens);
    template <class Tokens> void Record(const RecordKind& kind, Tokens& tokens);
    template <class Tokens> bool Begin(Tokens& tokens);
    template <class Tokens> bool Begin(Token name, Tokens& tokens);

    int m_nLine = 0;    // reads so far; a long line's continuation counts as a line of its own
    int m_nFigures = 0; // definitions that built a figure, displaced ones included
    BOOL m_bError = FALSE;
    CFigure* m_pOpen = nullptr; // the figure whose definition is open
    WORD m_wOpen = 0;           // and its code
    int m_nComplete = 0;        // words of the open figure's stream in complete records
    // The open figure's stream as it is read, which the figure gets whole at its END: one
    // array, reused by every definition, rather than a stream of each figure's own that grows
    // and is then cut down.
    StreamBuffer m_stream;
    LoadedFigures m_figures;
    SplitRead m_rest; // the fields of a BEGIN line after a quoted name
};

bool FigureLoad::Read(const char* pRead, SplitRead& split, bool bSplit) {
    if (m_nLine < INT_MAX)
        ++m_nLine;
    if (bSplit)
        return Take(split);
    ReadCursor tokens(pRead);
    return Take(tokens);
}

template <class Tokens> bool FigureLoad::Take(Tokens& tokens) {
    // Every read of the loader has the padding after it.
    const Keyword keyword = PaddedKeywordOf(tokens.Next());
    if (keyword.statement == Statement::Skipped)
        return true;
    if (m_pOpen) {
        Inside(keyword, tokens);
        m_nComplete = m_stream.GetSize();
        return true;
    }
    if (keyword.statement == Statement::Define) {
        const Token name = tokens.Next();
        const Token value = tokens.Next();
        if (name.IsEmpty() || value.IsEmpty())
            m_bError = TRUE;
        return true;
    }
    // Any other keyword outside a definition is skipped.
    return keyword.statement != Statement::Begin || Begin(tokens);
}

template <class Tokens> void FigureLoad::Inside(const Keyword& keyword, Tokens& tokens) {
    switch (keyword.statement) {
    case Statement::Record:
        Record(*keyword.pKind, tokens);
        break;
    case Statement::End:
        Close(*m_pOpen, m_stream, m_stream.GetSize());
        m_stream.Clear();
        m_pOpen = nullptr;
        break;
    default:
        // Not allowed inside a definition (BEGIN and #DEFINE included): skipped.
        m_bError = TRUE;
        break;
    }
}

// A record's words go into the stream in the order read, 0 for a missing number.
template <class Tokens> void FigureLoad::Record(const RecordKind& kind, Tokens& tokens) {
    if (!kind.bPointList) {
        // Stored in place, in room made for all of the record's words at once.
        DWORD* pWords = m_stream.Room(kind.nFixedWords);
        pWords[0] = DWORD(kind.nOpcode);
        tokens.Numbers(pWords + 1, kind.nFixedWords - 1);
        m_stream.Added(kind.nFixedWords);
        return;
    }
    m_stream.Append(kind.nOpcode);
    m_stream.Append(tokens.NextNumber().n);
    // The count stored is that of the complete pairs the line holds, at most the count given:
    // a dangling x is dropped and a negative count is 0, so the record is exactly as long as
    // its count says.
    const int nCount = tokens.NextNumber().n;
    const int nCountAt = m_stream.GetSize();
    m_stream.Append(0);
    const int nPairs = ReadPairs(tokens, nCount, [&](int, int x, int y) {
        DWORD* pPair = m_stream.Room(2);
        pPair[0] = DWORD(x);
        pPair[1] = DWORD(y);
        m_stream.Added(2);
    });
    m_stream.SetAt(nCountAt, nPairs);
}

template <class Tokens> bool FigureLoad::Begin(Tokens& tokens) {
    const Token name = tokens.Next();
    // A name in quotes leaves the read to the cursor; the fields after it are split when they
    // hold no quote of their own.
    if constexpr (std::is_same_v<Tokens, ReadCursor>)
        if (m_rest.Split(tokens.Rest()))
            return Begin(name, m_rest);
    return Begin(name, tokens);
}

template <class Tokens> bool FigureLoad::Begin(Token name, Tokens& tokens) {
    // The name and the bounds are kept as tokens; the codes, the rectangle and the count are
    // read as numbers as they are cut.
    Token upper, lower;
    int nNumber[kBeginFields] = {};
    m_bError = name.IsEmpty();
    for (int k = 1; k < kBeginFields; ++k) {
        bool bFound;
        if (k == 3 || k == 4) {
            const Token token = tokens.Next();
            (k == 3 ? upper : lower) = token;
            bFound = !token.IsEmpty();
        } else {
            const Number number = tokens.NextNumber();
            nNumber[k] = number.n;
            bFound = number.bFound;
        }
        if (!bFound)
            m_bError = TRUE;
    }
    if (m_bError) {
        m_figures.Forget();
        CFigure::RemoveAllFigures();
        CString sText;
        sText.Format(pelmora::AfxUtf8("在第%d行发现未知格式数据!\n"), m_nLine);
        AfxMessageBox(sText, MB_OK | MB_ICONERROR, 0);
        return false;
    }

    // The focus points follow on the same line. Points are allocated only for those the line
    // holds, and one more when one is missing (its figure then has none reachable), so no
    // count can make the load allocate more than the line holds. The points are read here
    // once, the complete pairs up to the count: a pair takes at least three bytes of the read,
    // so no read holds more than the array's room.
    const int nFocus = nNumber[9];
    constexpr int kMaxPairs = (kReadMax + 2) / 2;
    int nFocusX[kMaxPairs], nFocusY[kMaxPairs];
    const int nPairs = ReadPairs(tokens, std::min(nFocus, kMaxPairs), [&](int k, int x, int y) {
        nFocusX[k] = x;
        nFocusY[k] = y;
    });
    const int nAlloc = nPairs < nFocus ? nPairs + 1 : nFocus;

    CRect rc(nNumber[5], nNumber[6], nNumber[7], nNumber[8]);
    const WORD wType = WORD(unsigned(nNumber[1]));
    // The registry's entry for the code when this load made it, which the new figure displaces
    // and which is freed; none when the entry is another's or there is none.
    CFigure* const pPrevious = m_figures.Find(wType);
    CString sName(name.p, name.n);
    CFigure* pFigure = new CFigure(wType, "", rc, nAlloc);
    pFigure->m_sBlockName = std::move(sName);
    m_figures.Made(wType, pFigure);
    delete pPrevious;
    pFigure->m_wParam = WORD(unsigned(nNumber[2]));
    pFigure->m_fUpper = TokenFloat(upper);
    pFigure->m_fLower = TokenFloat(lower);
    m_pOpen = pFigure;
    m_wOpen = wType;
    m_nComplete = 0;
    m_stream.Clear();

    for (int i = 0; i < nFocus; ++i) {
        m_bError = i >= nPairs;
        if (m_bError) {
            pFigure->m_nFocus = 0;
            CString sText;
            sText.Format(pelmora::AfxUtf8("在第%d行未发现第%d个连接点数据!连接点数据被忽略\n"),
                         m_nLine, i);
            const unsigned long long nGeneration = m_figures.BeforeBox();
            AfxMessageBox(sText, MB_OK | MB_ICONERROR, 0);
            m_pOpen = m_figures.AfterBox(m_wOpen, nGeneration, true);
            break;
        }
        pFigure->SetFocusPoint(i, nFocusX[i], nFocusY[i]);
    }
    if (m_nFigures < INT_MAX)
        ++m_nFigures;
    return true;
}

} // namespace

void CFigDoc::Serialize(CArchive&) {}

CString CFigDoc::NextToken(char* lpszLine, int& nCursor) {
    if (!lpszLine || nCursor < 0)
        return CString();
    if (nCursor >= int(std::strlen(lpszLine)))
        return CString();
    // The line may hold line feeds of its own: only its NUL ends it.
    const Token t = pelmora::figure::NextToken<false>(lpszLine, nCursor);
    return CString(t.p, t.n);
}

void CFigDoc::LoadFigures(CStdioFile* pFile, const char* lpszPathName) {
    Reads reads(pFile, pFile == m_pTextFile);
    FigureLoad load;
    SplitRead split;
    try {
        bool bSplit = false;
        while (const char* pRead = reads.Next(split, bSplit))
            if (!load.Read(pRead, split, bSplit))
                break;
        load.Finish();
    } catch (...) {
        load.Abandon();
        throw;
    }

    if (m_bShowMessage && !load.HasError()) {
        CString sText;
        sText.Format(pelmora::AfxUtf8("装载图图形文件%s成功!\n\n\n总共装载图符%d个。"),
                     lpszPathName ? lpszPathName : "", load.FigureCount());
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
    // Shown while the file is read; removed once it is closed, or once it is aborted after a
    // failure and before the failure is reported.
    std::optional<CWaitCursor> wait;
    CException* pFailure = pelmora::AfxTryAll([&] {
        DeleteContents();
        SetModifiedFlag(TRUE);
        wait.emplace();
        m_pTextFile = &file;
        LoadFigures(&file, lpszPathName);
        m_pTextFile = nullptr;
        file.Close();
        wait.reset();
        SetModifiedFlag(FALSE);
    });
    if (!pFailure)
        return TRUE;
    m_pTextFile = nullptr;
    file.Abort();
    DeleteContents();
    wait.reset();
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
