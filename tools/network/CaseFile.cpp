// The MATPOWER case file, version 2: MATLAB assignments to the fields of mpc. The numeric
// matrices bus, gen and branch and the cell bus_name are read; every other field is skipped
// whole, whatever it holds. Rows end at ';' or at the end of a line, elements are separated
// by blanks or commas, '%' starts a comment and '...' continues a row on the next line.
#include "Case.h"

#include "platform/File.h"
#include "platform/Gbk.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pelmora::network {
namespace {

// Larger files are refused before they are read; the largest public cases are a few tens of
// megabytes.
constexpr DWORD kMaxFileSize = 512u << 20;

// Thrown inside the parser only, to leave at the first fault; caught in ParseCase.
struct Fault {
    // 0 when the fault concerns the file as a whole, as in Error.
    int nLine;
    std::string message;
};

// Being noreturn, it lets the switches in Matrix and Names end a case with Throw and no break
// without falling into the next one.
[[noreturn]] void Throw(int nLine, std::string message) {
    throw Fault{nLine, std::move(message)};
}

// Newline is a token of its own because the end of a line ends a matrix row and a statement;
// blanks and comments yield no token.
enum class Tok { Word, Number, String, Open, Close, Semi, Comma, Equal, Newline, End };

// text is a view into the parsed file, so a token must not outlive it; string owns its characters,
// since joining doubled quotes needs a copy.
struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    int nLine = 0;
    double dValue = 0;  // a number's value
    std::string string; // a quoted text, its doubled quotes made single
};

// These characters end a word. The point is not among them, so "mpc.bus" is one word and "1.05"
// one number; nor are the signs, so "1-2" is one word that fails as a number.
bool IsDelimiter(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '\v':
    case '\f':
    case ',':
    case ';':
    case '[':
    case ']':
    case '{':
    case '}':
    case '(':
    case ')':
    case '%':
    case '=':
    case '\'':
    case '"':
        return true;
    default:
        return false;
    }
}

// Whether a decimal number that a double cannot hold is too large for it (else too small):
// the place of its first significant digit, and its exponent, say which.
bool Overflows(std::string_view s) {
    // In "1e400" the first digit stands at power 0, and 0 + 400 > 0 means too large. In
    // "0.001e-400" it stands at -3, and -3 - 400 means too small. ParseNumber asks only after
    // from_chars has found the number out of range, so the sign of the sum is enough.
    const size_t e = s.find_first_of("eE");
    const std::string_view mantissa = s.substr(0, e);
    long long nPlace = 0; // the first significant digit's power of ten
    bool bPoint = false, bFound = false;
    for (char c : mantissa) {
        if (c == '.') {
            bPoint = true;
        } else if (!bFound && c == '0') {
            // A leading zero lowers the place only after the point, where bPoint counts as 1.
            nPlace -= bPoint;
        } else if (!bFound) {
            bFound = true;
            nPlace = bPoint ? nPlace - 1 : 0;
        } else if (!bPoint) {
            // Further digits before the point raise the first one's power: "123.4" ends at 2.
            ++nPlace;
        }
    }
    long long nExponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = s.substr(e + 1);
        const bool bMinus = !digits.empty() && digits[0] == '-';
        // The sign is taken off by hand because from_chars does not accept a '+', and so that a
        // clamped exponent gets its sign below as well.
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
            digits.remove_prefix(1);
        const auto [p, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), nExponent);
        // An exponent too long even for long long. Half the maximum leaves room to add nPlace
        // without overflow.
        if (ec == std::errc::result_out_of_range)
            nExponent = std::numeric_limits<long long>::max() / 2;
        if (bMinus)
            nExponent = -nExponent;
    }
    return nPlace + nExponent > 0;
}

// A whole word as a number, as MATLAB writes them: a sign, digits with a point, an exponent,
// or Inf and NaN.
bool ParseNumber(std::string_view s, double& d) {
    // The sign is removed here, since from_chars refuses a leading '+', and put back at the end,
    // so that "-Inf" and "-1e400" both become minus infinity. On a false return d may hold part of
    // the word: "12abc" leaves 12 in it.
    bool bNegative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        bNegative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s == "Inf" || s == "inf") {
        d = std::numeric_limits<double>::infinity();
    } else if (s == "NaN" || s == "nan") {
        d = std::numeric_limits<double>::quiet_NaN();
    } else {
        // A second sign is refused by hand; from_chars would otherwise read the "-5" left of
        // "--5".
        if (s.empty() || s[0] == '+' || s[0] == '-')
            return false;
        const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        // Out of range is a number too: MATLAB reads it as Inf or 0.
        if (ec == std::errc::result_out_of_range && p == s.data() + s.size())
            d = Overflows(s) ? HUGE_VAL : 0.0;
        else if (ec != std::errc() || p != s.data() + s.size())
            return false;
    }
    if (bNegative)
        d = -d;
    return true;
}

class Lexer {
public:
    // Keeps only a view, so the text must live as long as the lexer.
    explicit Lexer(std::string_view text) : m_text(text) {}

    // One token of lookahead. The reference is to m_next, which the next reading overwrites, so
    // callers copy what they need before they move on.
    const Token& Peek() {
        if (!m_bPeeked) {
            m_next = Read();
            m_bPeeked = true;
        }
        return m_next;
    }
    Token Next() {
        // Fills m_next if nobody has peeked; the token is then moved out, and clearing the flag
        // makes the next Peek read afresh.
        Peek();
        m_bPeeked = false;
        return std::move(m_next);
    }

private:
    Token Read() {
        for (;;) {
            // The position stays put, so End comes back however often it is asked for.
            if (m_i >= m_text.size())
                return Token{Tok::End, {}, m_nLine, 0, {}};
            const char c = m_text[m_i];
            if (c == '\n') {
                ++m_i;
                // The token carries the line that it ends; the count goes up after it is made.
                return Token{Tok::Newline, m_text.substr(m_i - 1, 1), m_nLine++, 0, {}};
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
                ++m_i;
                continue;
            }
            if (c == '%') {
                // Stops in front of the line break, so a comment behind a row still leaves the
                // Newline that ends the row.
                SkipLine();
                continue;
            }
            if (m_text.substr(m_i, 3) == "...") {
                // The row goes on on the next line: the rest of this one is a comment.
                SkipLine();
                // Steps over the line break itself, so no Newline token appears and the row stays
                // open; the line count has to be raised here instead.
                if (m_i < m_text.size()) {
                    ++m_i;
                    ++m_nLine;
                }
                continue;
            }
            Token t{Tok::Word, m_text.substr(m_i, 1), m_nLine, 0, {}};
            switch (c) {
            case '[':
            case '{':
            case '(':
                t.kind = Tok::Open;
                ++m_i;
                return t;
            case ']':
            case '}':
            case ')':
                t.kind = Tok::Close;
                ++m_i;
                return t;
            case ';':
                t.kind = Tok::Semi;
                ++m_i;
                return t;
            case ',':
                t.kind = Tok::Comma;
                ++m_i;
                return t;
            case '=':
                t.kind = Tok::Equal;
                ++m_i;
                return t;
            case '\'':
            case '"':
                return Quoted(c);
            default:
                break;
            }
            // The first character is neither a delimiter nor the start of "...", as both were
            // dealt with above, so a word has at least one character and the lexer always moves
            // forward.
            size_t end = m_i;
            while (end < m_text.size() && !IsDelimiter(m_text[end]) &&
                   m_text.substr(end, 3) != "...")
                ++end;
            t.text = m_text.substr(m_i, end - m_i);
            m_i = end;
            // A word that is not a number as a whole stays a Word, and the parser decides whether
            // that is an error.
            if (ParseNumber(t.text, t.dValue))
                t.kind = Tok::Number;
            return t;
        }
    }

    // A quoted text on one line; a doubled quote stands for one.
    Token Quoted(char quote) {
        // string receives the text without its outer quotes, so 'it''s' gives it's, while text
        // keeps the quotes as written for error messages. The line break is checked first, so one
        // unclosed quote cannot swallow the rest of the file.
        Token t{Tok::String, {}, m_nLine, 0, {}};
        const size_t start = m_i++;
        for (;;) {
            if (m_i >= m_text.size() || m_text[m_i] == '\n')
                Throw(m_nLine, "a quoted text runs to the end of the line");
            if (m_text[m_i] == quote) {
                if (m_i + 1 < m_text.size() && m_text[m_i + 1] == quote) {
                    t.string += quote;
                    m_i += 2;
                    continue;
                }
                ++m_i;
                break;
            }
            t.string += m_text[m_i++];
        }
        t.text = m_text.substr(start, m_i - start);
        return t;
    }

    void SkipLine() {
        while (m_i < m_text.size() && m_text[m_i] != '\n')
            ++m_i;
    }

    std::string_view m_text;
    size_t m_i = 0;
    int m_nLine = 1;
    Token m_next;
    bool m_bPeeked = false;
};

// A token as error messages quote it: at most 40 bytes, with control characters made '?' so that
// the message stays on one line. The unsigned cast keeps bytes from 0x80 up from counting as
// negative and being replaced.
std::string Shown(const Token& t) {
    if (t.kind == Tok::Newline)
        return "the end of the line";
    std::string s(t.text.substr(0, 40));
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return "'" + s + "'";
}

// The columns that the diagram reads from each matrix, counted from 1; a row needs at least
// the last of them.
constexpr int kBusColumns = 10;    // up to baseKV
constexpr int kGenColumns = 8;     // up to status
constexpr int kBranchColumns = 11; // up to status

// One matrix row lent to the Add methods. v refers to Matrix's own buffer, which is cleared after
// the call, so a Row must not be kept. Matrix has already checked the length, so the columns read
// here exist.
struct Row {
    int nLine;
    const std::vector<double>& v;
    const char* lpszMatrix;

    // Checks only the columns that are asked for: an Inf in column 4 of mpc.gen, which
    // AddGenerator does not read, passes.
    double Finite(int nColumn, const char* lpszWhat) const {
        const double d = v[size_t(nColumn - 1)];
        if (!std::isfinite(d))
            Throw(nLine, std::string(lpszMatrix) + ": the " + lpszWhat + " (column " +
                             std::to_string(nColumn) + ") is not a finite number");
        return d;
    }
    int Whole(int nColumn, const char* lpszWhat) const {
        const double d = Finite(nColumn, lpszWhat);
        // The range test comes before the cast, because converting a double that an int cannot
        // hold is undefined. 3.0 passes and 3.5 is refused.
        if (d != std::floor(d) || d < -2147483647.0 || d > 2147483647.0)
            Throw(nLine, std::string(lpszMatrix) + ": the " + lpszWhat + " (column " +
                             std::to_string(nColumn) + ") is not a whole number");
        return int(d);
    }
};

class Parser {
public:
    explicit Parser(std::string_view text) : m_lex(text) {}

    // Statements are read in file order and cross-checked by Finish at the end. The result is
    // moved out, so a parser runs once.
    Case Run() {
        for (;;) {
            const Token& t = m_lex.Peek();
            if (t.kind == Tok::End)
                break;
            if (t.kind == Tok::Newline || t.kind == Tok::Semi || t.kind == Tok::Comma) {
                m_lex.Next();
                continue;
            }
            Statement();
        }
        Finish();
        return std::move(m_case);
    }

private:
    void Statement() {
        // Taken by value: the Peek below overwrites the lexer's own token.
        Token first = m_lex.Next();
        if (first.kind == Tok::Word && first.text == "function") {
            Function(first.nLine);
            return;
        }
        // The '=' must follow the name directly. A field name followed by an index in brackets is
        // skipped like any other statement.
        if (first.kind == Tok::Word && first.text.starts_with("mpc.") &&
            m_lex.Peek().kind == Tok::Equal) {
            m_lex.Next();
            Field(first);
            return;
        }
        // Anything else (other variables, commands) is skipped to the end of its statement.
        SkipStatement(first);
    }

    // "function mpc = NAME": the case's name, and the title from the comment under it.
    void Function(int nLine) {
        // Of "mpc = case118" the last word, case118, is the name; if the line ends in a bracket
        // the name stays empty. The title cannot be read here, as the lexer drops comments;
        // ParseCase takes it from the raw text afterwards.
        std::vector<Token> words;
        while (m_lex.Peek().kind != Tok::Newline && m_lex.Peek().kind != Tok::End &&
               m_lex.Peek().kind != Tok::Semi)
            words.push_back(m_lex.Next());
        if (!words.empty() && words.back().kind == Tok::Word)
            m_case.name = std::string(words.back().text);
        // Set even when no name was found; Finish accepts it as a sign of a case file.
        m_nFunctionLine = nLine;
    }

    void Field(const Token& name) {
        const std::string_view field = name.text.substr(4);
        // Refers to the lexer's lookahead, so it is used only until the next call of Next.
        const Token& v = m_lex.Peek();
        if (field == "bus" || field == "gen" || field == "branch") {
            // Open covers three kinds of bracket, so the text is compared too.
            if (v.kind != Tok::Open || v.text != "[")
                Throw(v.nLine, "mpc." + std::string(field) + " is not a matrix [ ... ]");
            Matrix(std::string(name.text), m_lex.Next().nLine);
        } else if (field == "bus_name") {
            if (v.kind != Tok::Open || v.text != "{")
                Throw(v.nLine, "mpc.bus_name is not a cell of names { ... }");
            Names(m_lex.Next().nLine);
        } else if (field == "baseMVA") {
            Token n = m_lex.Next();
            // The finite test also catches NaN, for which dValue <= 0 is false.
            if (n.kind != Tok::Number || !std::isfinite(n.dValue) || n.dValue <= 0)
                Throw(n.nLine, "mpc.baseMVA takes a positive number, not " + Shown(n));
            m_case.dBaseMva = n.dValue;
        } else if (field == "version") {
            Token n = m_lex.Next();
            // Compared as text, so '2' in quotes and a bare 2 both pass, while 2.0 does not.
            const std::string version = n.kind == Tok::String   ? n.string
                                        : n.kind == Tok::Number ? std::string(n.text)
                                                                : std::string();
            if (version != "2")
                Throw(n.nLine, "this is a case file of version " +
                                   (version.empty() ? Shown(n) : "'" + version + "'") +
                                   "; only version 2 is read");
            m_bVersion = true;
        } else {
            // SkipStatement has already gone to the statement's end, so the check below is left
            // out.
            SkipStatement(m_lex.Next());
            return;
        }
        EndOfStatement(name);
    }

    // After a field's value: ';', a comma, the end of the line or of the file; a transpose
    // quote is not part of what is read.
    void EndOfStatement(const Token& name) {
        // Only peeks: the separator is left for Run, which steps over it.
        const Token& t = m_lex.Peek();
        if (t.kind == Tok::Semi || t.kind == Tok::Newline || t.kind == Tok::Comma ||
            t.kind == Tok::End) {
            return;
        }
        Throw(t.nLine, "unexpected " + Shown(t) + " after the value of " + std::string(name.text));
    }

    // Skips the rest of a statement that began with first, brackets and all.
    void SkipStatement(const Token& first) {
        // The brackets still open. Line ends and ';' inside them belong to the value, so a matrix
        // over many lines is skipped whole. A closing bracket takes off the last one opened,
        // whatever its kind.
        std::vector<Token> open;
        Token t = first;
        for (;;) {
            if (t.kind == Tok::Open) {
                open.push_back(t);
            } else if (t.kind == Tok::Close) {
                if (!open.empty())
                    open.pop_back();
            } else if (t.kind == Tok::End) {
                // The innermost bracket left open gives the line to report, which helps more than
                // the end of the file.
                if (!open.empty())
                    Throw(open.back().nLine,
                          "the " + std::string(open.back().text) + " opened here is never closed");
                return;
            } else if (open.empty() && (t.kind == Tok::Newline || t.kind == Tok::Semi)) {
                return;
            }
            // Looks ahead so that the separator stays unread for Run. The return above for a line
            // end or ';' therefore serves only a statement whose first token is one, such as an
            // assignment with no value.
            if (open.empty() && (m_lex.Peek().kind == Tok::Newline ||
                                 m_lex.Peek().kind == Tok::Semi || m_lex.Peek().kind == Tok::End))
                return;
            t = m_lex.Next();
        }
    }

    // A numeric matrix, one row at a time.
    void Matrix(const std::string& name, int nOpenLine) {
        // Field passes only three names, so what is neither bus nor gen is branch.
        const bool bBus = name == "mpc.bus", bGen = name == "mpc.gen";
        const int nNeeded = bBus ? kBusColumns : bGen ? kGenColumns : kBranchColumns;
        // Lines count from 1, so a stored line of 0 means that the matrix has not been seen.
        if ((bBus && m_nBusLine) || (bGen && m_nGenLine) || (!bBus && !bGen && m_nBranchLine))
            Throw(nOpenLine, name + " is given a second time; the first is on line " +
                                 std::to_string(bBus   ? m_nBusLine
                                                : bGen ? m_nGenLine
                                                       : m_nBranchLine));
        (bBus ? m_nBusLine : bGen ? m_nGenLine : m_nBranchLine) = nOpenLine;
        std::vector<double> row;
        int nRowLine = 0, nColumns = 0, nRows = 0;
        // Closes the row collected so far. An empty one is ignored, because a line ending in ';'
        // sends both Semi and Newline, and blank or comment lines send a Newline alone.
        auto endRow = [&] {
            if (row.empty())
                return;
            ++nRows;
            if (int(row.size()) < nNeeded)
                Throw(nRowLine, name + ": this row has " + std::to_string(row.size()) +
                                    " column(s); at least " + std::to_string(nNeeded) +
                                    " are needed");
            // The first row sets the number of columns; a later row that differs points to a lost
            // or extra value and is refused.
            if (nColumns == 0)
                nColumns = int(row.size());
            else if (int(row.size()) != nColumns)
                Throw(nRowLine, name + ": this row has " + std::to_string(row.size()) +
                                    " columns, the rows above " + std::to_string(nColumns));
            const Row r{nRowLine, row, name.c_str()};
            if (bBus)
                AddBus(r);
            else if (bGen)
                AddGenerator(r);
            else
                AddBranch(r);
            row.clear();
        };
        for (;;) {
            Token t = m_lex.Next();
            switch (t.kind) {
            case Tok::Number:
                // A row continued with "..." is reported at the line where it starts.
                if (row.empty())
                    nRowLine = t.nLine;
                row.push_back(t.dValue);
                break;
            case Tok::Comma:
                break;
            case Tok::Semi:
            case Tok::Newline:
                endRow();
                break;
            case Tok::Close:
                if (t.text != "]")
                    Throw(t.nLine, name + ": " + Shown(t) + " where the matrix should end");
                // The last row may end at the bracket, without ';' or a line break.
                endRow();
                return;
            case Tok::End:
                Throw(nOpenLine, "the matrix " + name + " opened here is never closed");
            default:
                // A field name among the numbers means that the closing bracket is absent, so the
                // error names the line of the opening one.
                if (t.kind == Tok::Word && t.text.starts_with("mpc."))
                    Throw(nOpenLine, "the matrix " + name +
                                         " opened here is not closed before line " +
                                         std::to_string(t.nLine));
                Throw(t.nLine, name + ": " + Shown(t) + " is not a number");
            }
        }
    }

    void AddBus(const Row& r) {
        Bus b;
        b.nLine = r.nLine;
        b.nNumber = r.Whole(1, "bus number");
        if (b.nNumber <= 0)
            Throw(r.nLine, "mpc.bus: bus number " + std::to_string(b.nNumber) +
                               " is not a positive whole number");
        b.nType = r.Whole(2, "bus type");
        b.dPd = r.Finite(3, "real demand");
        b.dQd = r.Finite(4, "reactive demand");
        b.dBs = r.Finite(6, "shunt susceptance");
        b.nArea = r.Whole(7, "area");
        const double dKv = r.Finite(10, "base voltage");
        // A base voltage of 0 is allowed and stands for none given.
        if (dKv < 0 || dKv > 1e5)
            Throw(r.nLine, "mpc.bus: the base voltage of bus " + std::to_string(b.nNumber) +
                               " is outside 0 to 100000 kV");
        b.fBaseKv = float(dKv);
        // The index gets the position that push_back fills below. On a duplicate number emplace
        // leaves the first entry in place, so it->second leads to the line of the earlier bus.
        const auto [it, bNew] = m_case.index.emplace(b.nNumber, m_case.buses.size());
        if (!bNew)
            Throw(r.nLine, "mpc.bus: bus " + std::to_string(b.nNumber) +
                               " is given twice; first on line " +
                               std::to_string(m_case.buses[it->second].nLine));
        m_case.buses.push_back(std::move(b));
    }

    // iBus is left at 0 until Finish, since mpc.gen may stand before mpc.bus in the file.
    void AddGenerator(const Row& r) {
        Generator g;
        g.nLine = r.nLine;
        g.nBus = r.Whole(1, "bus number");
        g.dPg = r.Finite(2, "real output");
        // A negative status counts as out of service here.
        g.bInService = r.Finite(8, "status") > 0;
        m_case.generators.push_back(g);
    }

    void AddBranch(const Row& r) {
        Branch b;
        b.nLine = r.nLine;
        b.nFrom = r.Whole(1, "from bus");
        b.nTo = r.Whole(2, "to bus");
        b.dTap = r.Finite(9, "tap ratio");
        b.dShift = r.Finite(10, "phase shift");
        // Any status but 0 is in service, so -1 counts as in service for a branch, though not for
        // a generator.
        b.bInService = r.Finite(11, "status") != 0;
        m_case.branches.push_back(b);
    }

    void Names(int nOpenLine) {
        if (m_nNamesLine)
            Throw(nOpenLine, "mpc.bus_name is given a second time; the first is on line " +
                                 std::to_string(m_nNamesLine));
        // Kept apart from the buses until Finish, because the cell may come before mpc.bus.
        m_nNamesLine = nOpenLine;
        for (;;) {
            Token t = m_lex.Next();
            switch (t.kind) {
            case Tok::String:
                m_names.push_back(std::move(t.string));
                break;
            // Separators carry no meaning here; the order of the names alone ties them to the
            // buses.
            case Tok::Comma:
            case Tok::Semi:
            case Tok::Newline:
                break;
            case Tok::Close:
                if (t.text != "}")
                    Throw(t.nLine, "mpc.bus_name: " + Shown(t) + " where the cell should end");
                return;
            case Tok::End:
                Throw(nOpenLine, "the cell mpc.bus_name opened here is never closed");
            default:
                if (t.kind == Tok::Word && t.text.starts_with("mpc."))
                    Throw(nOpenLine,
                          "the cell mpc.bus_name opened here is not closed before line " +
                              std::to_string(t.nLine));
                Throw(t.nLine, "mpc.bus_name: " + Shown(t) + " is not a quoted name");
            }
        }
    }

    // What can only be checked once the whole file is read: the buses that generators and
    // branches name, and the names' count.
    void Finish() {
        if (!m_nBusLine)
            Throw(0, "the file has no bus matrix mpc.bus");
        if (m_case.buses.empty())
            Throw(m_nBusLine, "mpc.bus holds no bus");
        // Either sign is enough: a file with a function line but no version is read as version 2.
        if (!m_bVersion && !m_nFunctionLine)
            Throw(0, "not a MATPOWER case file: no 'function mpc = NAME' and no mpc.version");
        for (Generator& g : m_case.generators) {
            const std::optional<size_t> i = m_case.FindBus(g.nBus);
            if (!i)
                Throw(g.nLine, "mpc.gen: a generator at bus " + std::to_string(g.nBus) +
                                   ", which mpc.bus does not have");
            g.iBus = *i;
        }
        for (Branch& b : m_case.branches) {
            // Both ends are checked before the indices are taken, which is why the lookups below
            // can be dereferenced without a test.
            for (int nBus : {b.nFrom, b.nTo})
                if (!m_case.FindBus(nBus))
                    Throw(b.nLine, "mpc.branch: a branch at bus " + std::to_string(nBus) +
                                       ", which mpc.bus does not have");
            if (b.nFrom == b.nTo)
                Throw(b.nLine,
                      "mpc.branch: a branch from bus " + std::to_string(b.nFrom) + " to itself");
            b.iFrom = *m_case.FindBus(b.nFrom);
            b.iTo = *m_case.FindBus(b.nTo);
        }
        if (m_nNamesLine) {
            // Names go to buses by position, name i to row i, so a differing count would shift
            // names onto the wrong buses.
            if (m_names.size() != m_case.buses.size())
                Throw(m_nNamesLine, "mpc.bus_name has " + std::to_string(m_names.size()) +
                                        " name(s) for " + std::to_string(m_case.buses.size()) +
                                        " buses");
            for (size_t i = 0; i < m_names.size(); ++i)
                m_case.buses[i].name = std::move(m_names[i]);
        }
    }

    Lexer m_lex;
    Case m_case;
    std::vector<std::string> m_names;
    // The line on which each was opened, for errors about a second one; 0 while not seen.
    int m_nBusLine = 0, m_nGenLine = 0, m_nBranchLine = 0, m_nNamesLine = 0;
    int m_nFunctionLine = 0;
    bool m_bVersion = false;
};

// The first comment line under the function line, without its '%' and the name in capitals
// that MATPOWER's cases begin it with: "Power flow data for IEEE 118 bus test case."
std::string Title(std::string_view text, const std::string& name) {
    // i is the line break in front of the line examined, so the search starts on the text's second
    // line, with the first taken as the function line.
    size_t i = text.find('\n');
    while (i != std::string_view::npos && i + 1 < text.size()) {
        size_t end = text.find('\n', i + 1);
        std::string_view line =
            text.substr(i + 1, (end == std::string_view::npos ? text.size() : end) - i - 1);
        // Removes the '\r' of files with Windows line ends along with trailing blanks.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        // A blank line or code ends the search: a comment further down is not taken for the title.
        if (line.empty() || line[0] != '%')
            return {};
        const size_t text0 = line.find_first_not_of('%');
        line.remove_prefix(text0 == std::string_view::npos ? line.size() : text0);
        const size_t word = line.find_first_not_of(" \t");
        // A line of nothing but '%' is passed over. On the last line end is npos, which ends the
        // loop.
        if (word == std::string_view::npos) {
            i = end;
            continue;
        }
        line.remove_prefix(word);
        // With the name case118, "%CASE118    Power flow data" becomes "Power flow data". A
        // comment that does not begin with the capitals is kept whole.
        std::string upper = name;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (!upper.empty() && line.starts_with(upper)) {
            line.remove_prefix(upper.size());
            const size_t rest = line.find_first_not_of(" \t");
            line.remove_prefix(rest == std::string_view::npos ? line.size() : rest);
        }
        return std::string(line);
    }
    return {};
}

} // namespace

std::optional<size_t> Case::FindBus(int nNumber) const {
    const auto it = index.find(nNumber);
    if (it == index.end())
        return std::nullopt;
    return it->second;
}

// Needs iFrom and iTo, which Finish fills in. Ends at 345 and 138 kV make a transformer; ends both
// at 138 with a tap of 1 and no shift make a line, and a tap of 0.985 makes it a transformer
// again.
bool Case::IsTransformer(const Branch& b) const {
    return buses[b.iFrom].fBaseKv != buses[b.iTo].fBaseKv || (b.dTap != 0 && b.dTap != 1) ||
           b.dShift != 0;
}

// The parser works on views of text, but the case returned owns its strings, so text may go
// afterwards. Exceptions other than Fault, such as a failed allocation, pass through to the
// caller.
std::optional<Case> ParseCase(std::string_view text, Error& error) {
    try {
        Parser parser(text);
        Case c = parser.Run();
        c.title = Title(text, c.name);
        return c;
    } catch (const Fault& f) {
        error = {f.nLine, f.message};
        return std::nullopt;
    }
}

std::string FormatError(const std::string& path, const Error& error) {
    return error.nLine > 0 ? path + ":" + std::to_string(error.nLine) + ": " + error.message
                           : path + ": " + error.message;
}

std::optional<Case> ReadCaseFile(const std::string& path, std::string& error) {
    std::string text;
    CFile file;
    CFileException e;
    // The framework's path is GBK; when the conversion gives nothing, the bytes of the path are
    // tried unchanged. Messages keep the path as the caller wrote it.
    if (!file.Open(CString(Utf8ToGbk(path).value_or(path)), CFile::modeRead | CFile::typeBinary,
                   &e)) {
        error = path + ": cannot open the file";
        return std::nullopt;
    }
    try {
        const DWORD nLength = file.GetLength();
        // Checked before resize, so that an oversized file is refused without its memory being
        // claimed.
        if (nLength > kMaxFileSize) {
            error =
                path + ": the file is larger than " + std::to_string(kMaxFileSize >> 20) + " MiB";
            return std::nullopt;
        }
        text.resize(nLength);
        // Read may deliver fewer bytes than the length announced; the second resize cuts off the
        // zeros left at the end.
        text.resize(file.Read(text.data(), UINT(nLength)));
    } catch (CException* pException) {
        // The framework throws exceptions by pointer, and whoever catches one has to delete it.
        pException->Delete();
        error = path + ": cannot read the file";
        return std::nullopt;
    }
    Error parse;
    std::optional<Case> c = ParseCase(text, parse);
    if (!c)
        error = FormatError(path, parse);
    return c;
}

} // namespace pelmora::network
