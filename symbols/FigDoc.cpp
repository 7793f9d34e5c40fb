#include "symbols/FigDoc.h"

#include "platform/CLocale.h"
#include "platform/UiBackend.h"
#include "symbols/Figure.h"

#include <climits>
#include <cstdlib>
#include <cstring>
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

// Commas and ASCII white space; bytes from 0x80 up are never separators, so GBK text passes
// through whole.
bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A token read as a decimal integer, as atoi reads it; a value beyond the range of int is
// taken as the nearest end of the range rather than wrapped.
// Read here rather than through the C library, which costs most of a load's time.
int TokenInt(const CString& s) {
    const char* p = s;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n > 1LL + INT_MAX)
            n = 1LL + INT_MAX; // enough to clamp either way; keeps n from overflowing
    }
    if (bNegative)
        n = -n;
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return int(n);
}

// A token read as a real, as atof reads it, rounded once to single precision; out-of-range
// values become infinities.
float TokenFloat(const CString& s) {
    return pelmora::AfxStrtof(s);
}

void Append(CDWordArray& data, LONG n) {
    data.Add(DWORD(n));
}

} // namespace

void CFigDoc::Serialize(CArchive&) {}

CString CFigDoc::NextToken(char* lpszLine, int& nCursor) {
    if (!lpszLine || nCursor < 0)
        return CString();
    const int nLen = int(std::strlen(lpszLine));
    int i = nCursor;
    while (i < nLen && IsSeparator(lpszLine[i]))
        ++i;
    bool bQuoted = false;
    if (i < nLen && lpszLine[i] == '"') {
        bQuoted = true;
        ++i;
    }
    const int nStart = i;
    while (i < nLen && (bQuoted ? lpszLine[i] != '"' : !IsSeparator(lpszLine[i])))
        ++i;
    if (i == nStart) {
        nCursor = i;
        return CString();
    }
    // Past the character that ended the token: a closing quote, a separator or the line's end.
    nCursor = i + 1;
    return CString(lpszLine + nStart, i - nStart);
}

void CFigDoc::LoadFigures(CStdioFile* pFile, const char* lpszPathName) {
    char szLine[kLineBuffer];
    int nLine = 0;    // reads so far; a long line's continuation counts as a line of its own
    int nFigures = 0; // definitions that built a figure, displaced ones included
    BOOL bError = FALSE;
    CFigure* pOpen = nullptr; // the figure whose definition is open
    WORD wOpen = 0;           // and its code
    int nComplete = 0;        // words of the open figure's stream in complete records
    // The figure this load registered under each code. One that a later figure of the same
    // code displaces is unreachable, and nothing but this load knows of it.
    CMapWordToPtr made(10);

    // A box runs a message loop, and a handler of the host's may empty or reload the registry
    // while it is up. After a box only the figures that the registry still holds as this
    // load made them are this load's; the open definition goes on only if its figure is one.
    auto afterBox = [&](WORD wOpen) {
        std::vector<WORD> stale;
        for (POSITION pos = made.GetStartPosition(); pos;) {
            WORD w;
            void* pMade;
            made.GetNextAssoc(pos, w, pMade);
            void* pNow = nullptr;
            if (!CFigure::c_shapes.Lookup(w, pNow) || pNow != pMade)
                stale.push_back(w);
        }
        for (WORD w : stale)
            made.RemoveKey(w);
        void* p = nullptr;
        pOpen = made.Lookup(wOpen, p) ? static_cast<CFigure*>(p) : nullptr;
    };
    auto value = [&](int& nCursor) { return TokenInt(NextToken(szLine, nCursor)); };
    auto values = [&](CDWordArray& data, int& nCursor, int nCount) {
        for (int i = 0; i < nCount; ++i)
            Append(data, value(nCursor));
    };

    try {
        while (pFile->ReadString(szLine, kLineRead)) {
            if (nLine < INT_MAX)
                ++nLine;
            int nCursor = 0;
            CString sKeyword = NextToken(szLine, nCursor);
            if (sKeyword.IsEmpty() || sKeyword[0] == '/')
                continue;
            sKeyword.MakeUpper();

            if (pOpen) {
                CDWordArray& data = pOpen->m_data;
                if (sKeyword == "LINE") {
                    Append(data, kLine);
                    values(data, nCursor, 6);
                } else if (sKeyword == "RECTANGLE") {
                    Append(data, kRectangle);
                    values(data, nCursor, 5);
                } else if (sKeyword == "CYCLE") {
                    Append(data, kCycle);
                    values(data, nCursor, 5);
                } else if (sKeyword == "ARC") {
                    Append(data, kArc);
                    values(data, nCursor, 9);
                } else if (sKeyword == "POLYGON") {
                    Append(data, kPolygon);
                    Append(data, value(nCursor));
                    // The count stored is that of the complete pairs the line holds, at most
                    // the count given: a dangling x is dropped and a negative count is 0, so
                    // the record is exactly as long as its count says.
                    const int nCount = value(nCursor);
                    const int nCountAt = data.GetSize();
                    Append(data, 0);
                    int nPairs = 0;
                    while (nPairs < nCount) {
                        CString sX = NextToken(szLine, nCursor);
                        if (sX.IsEmpty())
                            break;
                        CString sY = NextToken(szLine, nCursor);
                        if (sY.IsEmpty())
                            break;
                        Append(data, TokenInt(sX));
                        Append(data, TokenInt(sY));
                        ++nPairs;
                    }
                    data.SetAt(nCountAt, DWORD(nPairs));
                } else if (sKeyword == "END") {
                    Append(data, kEnd);
                    pOpen = nullptr;
                } else {
                    // Not allowed inside a definition (BEGIN and #DEFINE included): skipped.
                    bError = TRUE;
                }
                nComplete = data.GetSize();
                continue;
            }

            if (sKeyword == "#DEFINE") {
                CString sName = NextToken(szLine, nCursor);
                CString sValue = NextToken(szLine, nCursor);
                if (sName.IsEmpty() || sValue.IsEmpty())
                    bError = TRUE;
                continue;
            }
            if (sKeyword != "BEGIN")
                continue;

            // Name, type code, second code, upper kV, lower kV, left, top, right, bottom and
            // the number of focus points.
            CString sField[10];
            bError = FALSE;
            for (CString& sToken : sField) {
                sToken = NextToken(szLine, nCursor);
                if (sToken.IsEmpty())
                    bError = TRUE;
            }
            if (bError) {
                made.RemoveAll();
                CFigure::RemoveAllFigures();
                CString sText;
                sText.Format(pelmora::AfxUtf8("在第%d行发现未知格式数据!\n"), nLine);
                AfxMessageBox(sText, MB_OK | MB_ICONERROR, 0);
                break;
            }

            // The focus points follow on the same line. Points are allocated only for those
            // the line holds, and one more when one is missing (its figure then has none
            // reachable), so no count can make the load allocate more than the line holds.
            const int nFocus = TokenInt(sField[9]);
            int nAlloc = nFocus;
            if (nFocus > 0) {
                int nAhead = nCursor;
                int nPairs = 0;
                while (nPairs < nFocus && !NextToken(szLine, nAhead).IsEmpty() &&
                       !NextToken(szLine, nAhead).IsEmpty())
                    ++nPairs;
                if (nPairs < nFocus)
                    nAlloc = nPairs + 1;
            }

            CRect rc(TokenInt(sField[5]), TokenInt(sField[6]), TokenInt(sField[7]),
                     TokenInt(sField[8]));
            const WORD wType = WORD(unsigned(TokenInt(sField[1])));
            void* pPrevious = nullptr;
            void* pMade = nullptr;
            const BOOL bOurs = CFigure::c_shapes.Lookup(wType, pPrevious) &&
                               made.Lookup(wType, pMade) && pMade == pPrevious;
            CFigure* pFigure = new CFigure(wType, sField[0], rc, nAlloc);
            made[wType] = pFigure;
            if (bOurs)
                delete static_cast<CFigure*>(pPrevious);
            pFigure->m_wParam = WORD(unsigned(TokenInt(sField[2])));
            pFigure->m_fUpper = TokenFloat(sField[3]);
            pFigure->m_fLower = TokenFloat(sField[4]);
            pOpen = pFigure;
            wOpen = wType;
            nComplete = 0;

            for (int i = 0; i < nFocus; ++i) {
                CString sX = NextToken(szLine, nCursor);
                CString sY = NextToken(szLine, nCursor);
                bError = sX.IsEmpty() || sY.IsEmpty();
                if (bError) {
                    pFigure->m_nFocus = 0;
                    CString sText;
                    sText.Format(
                        pelmora::AfxUtf8("在第%d行未发现第%d个连接点数据!连接点数据被忽略\n"),
                        nLine, i);
                    pFigure = nullptr;
                    AfxMessageBox(sText, MB_OK | MB_ICONERROR, 0);
                    afterBox(wOpen);
                    break;
                }
                pFigure->SetFocusPoint(i, TokenInt(sX), TokenInt(sY));
            }
            if (nFigures < INT_MAX)
                ++nFigures;
        }
        // A definition that the file leaves open is closed, so its stream can be drawn.
        if (pOpen)
            Append(pOpen->m_data, kEnd);
    } catch (...) {
        // The figures built so far stay registered; the open one loses the record that was
        // cut short and gets its end marker. A box may have been up when the exception came.
        if (pOpen) {
            try {
                afterBox(wOpen);
                if (pOpen) {
                    pOpen->m_data.SetSize(nComplete);
                    Append(pOpen->m_data, kEnd);
                }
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
    if (!c_shapes.IsEmpty())
        RemoveAllFigures();
    CFigDoc doc;
    doc.m_bShowMessage = bShowMessage ? TRUE : FALSE;
    return doc.OnOpenDocument(lpszPathName);
}
