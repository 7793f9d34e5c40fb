/*
 * Shared helpers of the tool's commands: they check and convert arguments, print messages on
 * standard error, read files and catch the library's message boxes. ParseWhole and
 * ParseColorArgument only answer true or false, while ParseFileArguments, RefuseTerminal,
 * ReadWholeFile and FinishStandardOutput print their own message before returning false, so the
 * caller adds nothing but the exit status. A CountingConsole replaces the global UI backend for as
 * long as it lives, stores the text of each box when it has a subject, and hands each text out
 * once.
 */
#include "Commands.h"

#include "platform/File.h"
#include "platform/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace pelmora::tool {

namespace {

// Reads the registry through the protected static map that CFigure exports; never built.
struct RegistryWalk : CFigure {
    static std::vector<std::pair<WORD, CFigure*>> ByCode() {
        std::vector<std::pair<WORD, CFigure*>> figures;
        POSITION pos = c_shapes.GetStartPosition();
        while (pos) {
            WORD wType;
            void* p;
            c_shapes.GetNextAssoc(pos, wType, p);
            // Entries with a null pointer are dropped, so the list holds no null figure.
            if (p)
                figures.emplace_back(wType, static_cast<CFigure*>(p));
        }
        // Keys of a map are unique, so no two entries tie and the unstable sort still gives one
        // fixed order.
        std::sort(figures.begin(), figures.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return figures;
    }
};

} // namespace

std::vector<std::pair<WORD, CFigure*>> FiguresByCode() {
    return RegistryWalk::ByCode();
}

CString PathArgument(const std::string& utf8) {
    // When the conversion gives no result, the bytes go on unchanged instead of becoming an empty
    // path.
    return CString(Utf8ToGbk(utf8).value_or(utf8));
}

namespace {

// Whether text, given a piece at a time, has bytes above 0x7F that are all well-formed UTF-8
// sequences. GBK text of Chinese names almost never is.
class Utf8Scan {
public:
    // false as soon as the text cannot be UTF-8, so the rest need not be read.
    bool Add(std::string_view s) {
        for (const char ch : s) {
            const unsigned char c = static_cast<unsigned char>(ch);
            // The pending count outlives the call, so a character split between two pieces is
            // still checked. E4 B8 AD sets it to 2, then brings it to 1 and 0.
            if (m_nPending > 0) {
                if ((c & 0xC0) != 0x80)
                    return m_bValid = false;
                --m_nPending;
                continue;
            }
            if (c < 0x80)
                continue;
            // The number of continuation bytes that the lead byte announces.
            if (c >= 0xC2 && c <= 0xDF)
                m_nPending = 1;
            else if (c >= 0xE0 && c <= 0xEF)
                m_nPending = 2;
            else if (c >= 0xF0 && c <= 0xF4)
                m_nPending = 3;
            else
                return m_bValid = false;
            // Pure ASCII never sets this, as it reads the same in GBK and needs no warning.
            m_bHigh = true;
        }
        return true;
    }
    // Meaningful only after the last piece: a sequence still waiting for its continuation bytes
    // counts as not UTF-8.
    bool LooksLikeUtf8() const { return m_bValid && m_bHigh && m_nPending == 0; }

private:
    int m_nPending = 0;
    bool m_bHigh = false;
    bool m_bValid = true;
};

} // namespace

void WarnAboutSymbolFile(const std::string& file, bool bEmpty) {
    // A piece at a time through the library's file layer, so that memory stays small whatever
    // the file's size; a file that does not read is not warned about here.
    Utf8Scan scan;
    CException* pFailure = AfxTryAll([&] {
        CFile f;
        if (!f.Open(PathArgument(file), CFile::modeRead))
            return;
        char buf[65536];
        // A refused piece ends the reading early, and the scan stays invalid, so no warning
        // follows.
        for (UINT n; (n = f.Read(buf, sizeof buf)) > 0 && scan.Add(std::string_view(buf, n));)
            ;
    });
    if (pFailure)
        pFailure->Delete();
    else if (scan.LooksLikeUtf8())
        Message(file, "warning: it looks like UTF-8 text; symbol files are GBK, so its names "
                      "will be garbled (convert it with iconv -f UTF-8 -t GBK)");
    // The count is that of the global registry, so the caller must have loaded the file into it
    // before passing bEmpty.
    if (bEmpty && CFigure::GetFigureCount() == 0)
        Message(file, "warning: it holds no figure at all");
}

int Message(const std::string& subject, const std::string& message) {
    std::fprintf(stderr, "pelmora: %s: %s\n", subject.c_str(), message.c_str());
    return 1;
}

int UsageError(const char* lpszCommand, const std::string& message) {
    std::fprintf(stderr, "pelmora: %s: %s\n(pelmora help %s for its usage)\n", lpszCommand,
                 message.c_str(), lpszCommand);
    return 2;
}

CountingConsole::~CountingConsole() {
    // The previous backend returns before the leftovers are printed. Nested consoles must
    // therefore end in the reverse order of their creation, as scoped locals do.
    AfxSetUiBackend(m_pPrevious);
    for (const std::string& text : TakeTexts())
        Message(m_subject, text);
}

int CountingConsole::MessageBox(const CString& text, UINT nType) {
    // Counted before the branch, so Boxes() is right with and without a subject.
    ++m_nBoxes;
    if (m_subject.empty())
        return ConsoleBackend::MessageBox(text, nType);
    // The box's lines as one, without the breaks that end it.
    std::string s = AfxToUtf8(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    std::string line = "\"";
    for (char c : s)
        line += c == '\n' || c == '\r' ? ' ' : c;
    line += '"';
    // Blank lines between a box's paragraphs leave runs of spaces.
    std::string squeezed;
    // "A\r\n\r\nB" has four spaces between A and B by now and ends as "A B". Runs of spaces
    // already in the text shrink as well.
    for (char c : line)
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ')
            squeezed += c;
    m_texts.push_back(std::move(squeezed));
    return AfxSafeAnswer(nType);
}

std::vector<std::string> CountingConsole::TakeTexts() {
    // Leaves an empty list behind but not a lower m_nBoxes, so Boxes() still tells that a box was
    // shown after its text was taken.
    return std::exchange(m_texts, {});
}

std::string CountingConsole::Quoted() {
    std::string s;
    for (const std::string& text : TakeTexts())
        s += (s.empty() ? "" : " ") + text;
    return s;
}

std::string CountingConsole::Reason() {
    // Called once and kept, because a second Quoted() would find the texts already taken.
    const std::string s = Quoted();
    return s.empty() ? s : ": " + s;
}

bool FinishStandardOutput() {
    // errno is saved at once, before another call can change it. A flush can succeed although an
    // earlier write failed; the stream's error flag shows that, but the cause is then no longer
    // known.
    const int nErr = std::fflush(stdout) != 0 ? errno : 0;
    if (nErr == 0 && !std::ferror(stdout))
        return true;
    Message("standard output", std::string("cannot write the listing: ") +
                                   (nErr ? std::strerror(nErr) : "a write failed"));
    return false;
}

bool ReadWholeFile(const std::string& file, size_t nMax, std::string& bytes) {
    const int nErr = AfxReadSystemFile(file, nMax, bytes);
    if (nErr == 0)
        return true;
    // The limit is printed in whole MiB: 67108864 >> 20 gives 64.
    if (nErr == EFBIG)
        Message(file, "cannot read it: it is larger than " + std::to_string(nMax >> 20) + " MiB");
    else
        Message(file,
                "cannot read it: \"" +
                    GbkToUtf8Lossy(CFileException(CFileException::OsErrorToException(nErr), nErr)
                                       .GetErrorMessage()
                                       .GetString()) +
                    "\"");
    return false;
}

bool ParseWhole(const std::string& s, long long nMin, long long nMax, long long& n) {
    if (s.empty())
        return false;
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // value would reject a good number. Note that n is overwritten even when the result is false.
    errno = 0;
    char* pEnd = nullptr;
    n = std::strtoll(s.c_str(), &pEnd, 10);
    return errno == 0 && *pEnd == '\0' && n >= nMin && n <= nMax;
}

bool ParseColorArgument(const std::string& s, COLORREF& cr) {
    const bool bHash = !s.empty() && s[0] == '#';
    const bool bHex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const std::string digits = bHash ? s.substr(1) : bHex ? s.substr(2) : s;
    // strtoull would accept a sign or leading spaces; testing the first character keeps "-1" out.
    // A decimal such as "FF" passes here but fails below, where base 10 stops at its first letter.
    if (digits.empty() || !std::isxdigit((unsigned char)digits[0]) || (bHash && digits.size() != 6))
        return false;
    errno = 0;
    char* pEnd = nullptr;
    const unsigned long long n = std::strtoull(digits.c_str(), &pEnd, bHash || bHex ? 16 : 10);
    if (errno != 0 || *pEnd != '\0' || n > 0xFFFFFF)
        return false;
    // #RRGGBB names red first; a COLORREF holds it in its low byte.
    cr = bHash ? RGB((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF) : COLORREF(n);
    return true;
}

bool RefuseTerminal(const char* lpszCommand) {
    if (!isatty(STDOUT_FILENO))
        return true;
    UsageError(lpszCommand, "-o - writes the file's bytes to standard output, which is a "
                            "terminal here; redirect it to a file or a pipe");
    return false;
}

bool ParseFileArguments(const char* lpszCommand, const Args& args, std::string& file, bool& bJson) {
    file.clear();
    bJson = false;
    for (const std::string& a : args) {
        // Options may stand before or after the file. A lone "-" is not an option here and is
        // taken as the file name.
        if (a == "--json") {
            bJson = true;
        } else if (a.size() > 1 && a[0] == '-') {
            UsageError(lpszCommand, "unknown option '" + a + "'");
            return false;
        } else if (file.empty()) {
            file = a;
        } else {
            UsageError(lpszCommand, "unexpected argument '" + a + "'");
            return false;
        }
    }
    if (file.empty()) {
        UsageError(lpszCommand, "no file given");
        return false;
    }
    return true;
}

} // namespace pelmora::tool
