#include "FigureCheck.h"

#include "Commands.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "symbols/FigureText_p.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace pelmora::tool {
namespace {

using figure::kReadMax;

// The tokens of one read as the reader cuts them, up to the first empty one: a read ends at
// its first NUL byte or its line feed.
std::vector<std::string> Tokens(const std::string& read) {
    std::vector<std::string> tokens;
    int nCursor = 0;
    for (figure::Token t; !(t = figure::NextToken(read.c_str(), nCursor)).IsEmpty();)
        tokens.emplace_back(t.View());
    return tokens;
}

// A token as the reader reads an integer: its leading decimal number, clamped to int.
long long Integer(const std::string& s) {
    return figure::TokenInt(figure::Token{s.data(), int(s.size())});
}

// True when the bytes hold at least one multi-byte UTF-8 character and are valid UTF-8 as
// a whole: GBK text almost never is.
bool IsUtf8Text(std::string_view s) {
    bool bMultiByte = false;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80                 ? 1
                   : c >= 0xC2 && c <= 0xDF ? 2
                   : (c >> 4) == 0xE        ? 3
                   : c >= 0xF0 && c <= 0xF4 ? 4
                                            : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        bMultiByte = bMultiByte || n > 1;
        i += n;
    }
    return bMultiByte;
}

// A token for a message, in UTF-8, at most 32 bytes of it.
std::string Display(const std::string& gbk) {
    return GbkToUtf8Lossy(gbk.size() > 32 ? gbk.substr(0, 32) + "..." : gbk);
}

// The token for a message, in quotes. Appended piece by piece: GCC 12 at -O3 takes a
// literal prepended to a temporary string for an overlapping copy and warns.
std::string Quoted(const std::string& gbk) {
    std::string text(1, '\'');
    text += Display(gbk);
    text += '\'';
    return text;
}

class Checker {
public:
    explicit Checker(std::string_view bytes) : m_bytes(bytes) {}

    std::vector<Finding> Run() {
        size_t nPos = 0;
        int nLine = 0;
        size_t nLineStart = 0;
        while (nPos < m_bytes.size()) {
            if (nPos == 0 || m_bytes[nPos - 1] == '\n') {
                ++nLine;
                nLineStart = nPos;
                CheckPhysicalLine(nLine, nPos);
            }
            const size_t nReadStart = nPos;
            std::string read = NextRead(nPos);
            // A continuation of an over-long line is read as a line of its own; the finding
            // for the long line says so once, rather than once per piece.
            m_bQuiet = nReadStart != nLineStart;
            m_nPieces += m_bQuiet;
            if (size_t nul = read.find('\0'); nul != std::string::npos)
                Add(nLine, "NUL byte at column " +
                               std::to_string(nReadStart - nLineStart + nul + 1) +
                               ": the reader ignores the " +
                               std::to_string(read.size() - nul - 1 - (read.back() == '\n')) +
                               " byte(s) after it");
            if (!Statement(nLine, read))
                return std::move(m_findings);
        }
        CountPieces();
        m_bQuiet = false;
        if (m_open)
            Add(m_open->nLine, "the definition of " + m_open->name + " (code " +
                                   std::to_string(m_open->wCode) +
                                   ") has no END: the reader closes it at the end of the file");
        std::stable_sort(m_findings.begin(), m_findings.end(),
                         [](const Finding& a, const Finding& b) { return a.nLine < b.nLine; });
        return std::move(m_findings);
    }

private:
    struct Open {
        int nLine;
        std::string name;
        unsigned wCode;
    };

    void Add(int nLine, std::string text) {
        if (!m_bQuiet)
            m_findings.push_back({nLine, std::move(text)});
    }

    // Completes the finding of the last over-long line with the number of pieces it made.
    void CountPieces() {
        if (m_nLongFinding >= 0)
            m_findings[size_t(m_nLongFinding)].text += std::to_string(m_nPieces) + " more line(s)";
        m_nLongFinding = -1;
        m_nPieces = 0;
    }

    // One read as the reader makes it, from nPos on.
    std::string NextRead(size_t& nPos) {
        const figure::Cut cut = figure::CutRead(m_bytes.substr(nPos));
        std::string read(m_bytes.substr(nPos, cut.nLength));
        if (cut.bCrDropped)
            read.back() = '\n';
        nPos += cut.nTaken;
        return read;
    }

    // What concerns the physical line that starts at nStart as a whole.
    void CheckPhysicalLine(int nLine, size_t nStart) {
        size_t nEnd = m_bytes.find('\n', nStart);
        if (nEnd == std::string_view::npos)
            nEnd = m_bytes.size();
        std::string_view line = m_bytes.substr(nStart, nEnd - nStart);
        if (!line.empty() && line.back() == '\r' && nEnd < m_bytes.size())
            line.remove_suffix(1);
        CountPieces();
        m_bQuiet = false;
        if (line.size() > size_t(kReadMax)) {
            Add(nLine, "line of " + std::to_string(line.size()) +
                           " bytes: the reader cuts it after " + std::to_string(kReadMax) +
                           " and reads the rest as ");
            m_nLongFinding = int(m_findings.size()) - 1;
        }
        size_t nCr = 0;
        for (char c : line)
            nCr += c == '\r';
        if (nCr > 0)
            Add(nLine, std::to_string(nCr) +
                           " carriage return(s) without a line feed: the reader ends no line "
                           "there, so what follows them is read as part of this line");
        if (IsUtf8Text(line))
            Add(nLine, "text in UTF-8, not GBK: the reader takes the bytes as GBK, so names "
                       "come out garbled");
    }

    // One statement; false when the reader stops reading after it.
    bool Statement(int nLine, const std::string& read) {
        std::vector<std::string> tokens = Tokens(read);
        const figure::Keyword kind = figure::KeywordOf(
            tokens.empty() ? figure::Token{}
                           : figure::Token{tokens[0].data(), int(tokens[0].size())});
        if (kind.statement == figure::Statement::Skipped)
            return true;
        std::string keyword = tokens[0];
        for (char& c : keyword)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        const size_t nValues = tokens.size() - 1;
        auto shortRecord = [&](size_t nWanted) {
            if (nValues < nWanted)
                Add(nLine, keyword + " has " + std::to_string(nValues) + " of its " +
                               std::to_string(nWanted) +
                               " values: the reader stores 0 for the rest");
        };
        if (m_open) {
            if (kind.statement == figure::Statement::Record) {
                // The words after the opcode; a point list's are its fill mode and its count.
                shortRecord(size_t(kind.pKind->nFixedWords - 1));
                if (kind.pKind->bPointList) {
                    const long long nCount = nValues >= 2 ? Integer(tokens[2]) : 0;
                    const size_t nCoordinates = nValues >= 2 ? nValues - 2 : 0;
                    if (nCount < 0)
                        Add(nLine, "POLYGON count " + std::to_string(nCount) +
                                       ": the reader stores 0 points");
                    else if (size_t(nCount) * 2 > nCoordinates)
                        Add(nLine, "POLYGON promises " + std::to_string(nCount) +
                                       " point(s), the line holds " +
                                       std::to_string(nCoordinates / 2) +
                                       (nCoordinates % 2 ? " and a lone x" : "") +
                                       ": the reader keeps the whole points only");
                }
            } else if (kind.statement == figure::Statement::End) {
                m_open.reset();
            } else {
                Add(nLine, Quoted(tokens[0]) +
                               " is not allowed inside a definition: the reader skips the line "
                               "and shows no summary");
            }
            return true;
        }
        if (kind.statement == figure::Statement::Define) {
            if (nValues < 2)
                Add(nLine, "#DEFINE without a name and a value: the reader skips it and shows no "
                           "summary");
            return true;
        }
        if (kind.statement != figure::Statement::Begin) {
            Add(nLine, Quoted(tokens[0]) + " outside a definition: the reader skips the line");
            return true;
        }
        if (nValues < size_t(figure::kBeginFields)) {
            Add(nLine, "BEGIN has " + std::to_string(nValues) + " of its " +
                           std::to_string(figure::kBeginFields) +
                           " fields: the reader drops every figure loaded so far and "
                           "reads no further");
            return false;
        }
        const long long nCode = Integer(tokens[2]);
        const unsigned wCode = unsigned(nCode) & 0xFFFF;
        if (nCode != wCode)
            Add(nLine,
                "type code " + std::to_string(nCode) + " is cut to " + std::to_string(wCode));
        if (auto it = m_codes.find(wCode); it != m_codes.end())
            Add(nLine, "code " + std::to_string(wCode) + " was defined on line " +
                           std::to_string(it->second) +
                           ": the reader keeps only this later figure");
        m_codes[wCode] = nLine;
        const long long nFocus = Integer(tokens[10]);
        const size_t nPairs = (nValues - 10) / 2;
        if (nFocus > 0 && size_t(nFocus) > nPairs)
            Add(nLine, "BEGIN promises " + std::to_string(nFocus) +
                           " focus point(s), the line holds " + std::to_string(nPairs) +
                           ": the reader drops them all");
        m_open = Open{nLine, Display(tokens[1]), wCode};
        return true;
    }

    std::string_view m_bytes;
    std::vector<Finding> m_findings;
    std::optional<Open> m_open;
    std::map<unsigned, int> m_codes; // the line that defined each code last
    bool m_bQuiet = false;           // reading a continuation of an over-long line
    int m_nLongFinding = -1;         // the finding of the over-long line being read
    int m_nPieces = 0;               // the continuations read of it so far
};

} // namespace

std::vector<Finding> CheckFigureFile(std::string_view bytes) {
    return Checker(bytes).Run();
}

int RunFigureCheck(const std::string& file) {
    // Through the library's file layer, which refuses FIFOs and devices whose data never ends;
    // the check holds the whole file, so a file far larger than any symbol library is refused.
    constexpr size_t kMaxBytes = size_t(256) << 20;
    std::string bytes;
    if (!ReadWholeFile(file, kMaxBytes, bytes))
        return 1;
    const std::vector<Finding> findings = CheckFigureFile(bytes);
    for (const Finding& finding : findings)
        std::printf("%s:%d: %s\n", file.c_str(), finding.nLine, finding.text.c_str());
    std::printf("%s: %d finding(s)\n", file.c_str(), int(findings.size()));
    if (!FinishStandardOutput())
        return 1;
    return findings.empty() ? 0 : 1;
}

} // namespace pelmora::tool
