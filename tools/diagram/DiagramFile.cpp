// The diagram file: a line-oriented text of statements, each a keyword, positional words and
// key=value options. The grammar is in docs/diagram-format.md.
#include "Diagram.h"

#include "platform/CLocale.h"
#include "platform/File.h"
#include "platform/Gbk.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace pelmora::diagram {
namespace {

// Applies to both signs. It also keeps sums of a few coordinates, such as a position plus a label
// offset, far inside the range of int.
constexpr int kMaxCoordinate = 100000;
constexpr int kMaxSide = 16384;

// Thrown inside the parser only, to leave a statement at its first fault; caught in
// ParseDiagram, which turns it into the file's error.
struct Fault {
    std::string message;
};

// A message as it is shown: one that echoes a huge word of the file is cut (at a UTF-8
// character's start) so that the error stays a line long.
std::string Shown(std::string message) {
    constexpr size_t kMax = 300;
    if (message.size() <= kMax)
        return message;
    size_t n = kMax;
    while (n > 0 && (static_cast<unsigned char>(message[n]) & 0xC0) == 0x80)
        --n;
    message.resize(n);
    return message + "...";
}

// Carries no line number: ParseDiagram adds the line it is reading. Being noreturn, it lets
// callers go on as if the tested condition held.
[[noreturn]] void Throw(std::string message) {
    throw Fault{std::move(message)};
}

// Splits a line into words at blanks. A double quote starts a quoted part that runs to the
// next double quote and may hold blanks; the quotes are dropped. A '#' outside quotes starts
// a comment that runs to the end of the line.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    // bInWord is kept apart from the word's text so that "" counts as a word, although it is
    // empty.
    bool bInWord = false, bQuoted = false;
    for (char c : line) {
        if (bQuoted) {
            if (c == '"')
                bQuoted = false;
            else
                word += c;
        } else if (c == '"') {
            // A quote may also open inside a word: label="Bus A" becomes the single word label=Bus
            // A.
            bQuoted = bInWord = true;
        } else if (c == '#') {
            // Ends the line even in the middle of a word: a#b gives a.
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // Taking '\r' as a blank lets files with CRLF line ends parse like the others.
            if (bInWord)
                words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is emptied before the next word.
            word.clear();
            bInWord = false;
        } else {
            word += c;
            bInWord = true;
        }
    }
    // The quote state does not carry over to the next line, so an open quote is an error here.
    if (bQuoted)
        Throw("a quoted text runs to the end of the line");
    if (bInWord)
        words.push_back(std::move(word));
    return words;
}

// Whether a conversion stopped at the end of the word, not at a NUL byte inside it.
bool AtEnd(const std::string& s, const char* pEnd) {
    // For "12" followed by a NUL byte, strtoll stops at index 2 while the size is 3, so the word
    // is refused.
    return pEnd == s.c_str() + s.size();
}

// Returns a decimal number within nMin to nMax, both included, or throws. Because the range is
// checked here, callers can narrow the result to int.
long long Integer(const std::string& s, long long nMin, long long nMax, const std::string& what) {
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* pEnd = nullptr;
    const long long n = s.empty() ? 0 : std::strtoll(s.c_str(), &pEnd, 10);
    // The empty word needs its own test: it is not converted, and pEnd is still null, so the test
    // must come before AtEnd.
    if (s.empty() || errno != 0 || !AtEnd(s, pEnd) || n < nMin || n > nMax)
        Throw(what + " takes a whole number from " + std::to_string(nMin) + " to " +
              std::to_string(nMax) + ", not '" + s + "'");
    return n;
}

// A decimal number: digits with a point and an exponent, as the whole numbers are decimal too;
// the C library would also take hexadecimal, infinities and NaNs. A number too small for a
// double is the nearest one it holds, 0 or a denormal, as every other number is rounded.
double Real(const std::string& s, const std::string& what) {
    const bool bDecimal = !s.empty() && s.find_first_not_of("0123456789.eE+-") == std::string::npos;
    errno = 0;
    char* pEnd = nullptr;
    const double d = bDecimal ? std::strtod(s.c_str(), &pEnd) : 0;
    const bool bOverflow = errno == ERANGE && std::fabs(d) > 1;
    if (!bDecimal || bOverflow || !AtEnd(s, pEnd) || !std::isfinite(d))
        Throw(what + " takes a number, not '" + s + "'");
    return d;
}

// Splits at the first comma only: for 1,2,3 the rest is "2,3", which Integer refuses.
Point ParsePoint(const std::string& s, const std::string& what) {
    const size_t i = s.find(',');
    if (i == std::string::npos)
        Throw(what + " takes X,Y, not '" + s + "'");
    return Point{int(Integer(s.substr(0, i), -kMaxCoordinate, kMaxCoordinate, what + " X")),
                 int(Integer(s.substr(i + 1), -kMaxCoordinate, kMaxCoordinate, what + " Y"))};
}

Voltage ParseVoltage(std::string s, const std::string& what) {
    Voltage v;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, "dc") == 0) {
        v.bDc = true;
        s.resize(s.size() - 2);
    }
    const double d = Real(s, what);
    if (d < 0 || d > 10000)
        Throw(what + " takes a voltage from 0 to 10000 kV, not '" + s + "'");
    // -0 is 0 kV, not a voltage of its own that the table is asked about as "-0.0kV".
    v.fKv = d == 0 ? 0.0f : float(d);
    return v;
}

// Keeps empty parts and returns at least one part: "1,2," gives "1", "2" and "". A stray separator
// therefore reaches the number parser as an empty word and is refused.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = s.find(sep, start);
        // Without a further separator end is npos, and the oversized count makes substr take the
        // rest of the string.
        parts.push_back(s.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// A text that will be drawn: it must be UTF-8 that GBK can hold.
std::string DrawableText(const std::string& s, const std::string& what) {
    // Only a check; the text stays UTF-8. The scene converts it later and would turn unconvertible
    // text into an empty string without an error.
    if (!Utf8ToGbk(s))
        Throw(what + " is not UTF-8 text that GBK can hold");
    return s;
}

// The separators '.', '@' and ',' are not allowed in names, which is what lets ParseEnd tell the
// kinds of end apart.
bool ValidId(const std::string& id) {
    if (id.empty() || id.size() > 64)
        return false;
    // unsigned char, because isalnum is undefined for negative values, which the bytes of
    // non-ASCII text can have as plain char.
    for (unsigned char c : id)
        if (!(std::isalnum(c) || c == '_' || c == '-'))
            return false;
    return true;
}

// The key=value options of a statement after its positional words; each key may be given
// once and only the keys the statement knows.
class Options {
public:
    Options(const std::vector<std::string>& words, size_t nFirst, std::set<std::string> known) {
        for (size_t i = nFirst; i < words.size(); ++i) {
            // The first '=' separates, so label=a=b has the value a=b. An empty value is accepted
            // here, and an empty key is not.
            const size_t eq = words[i].find('=');
            if (eq == std::string::npos || eq == 0)
                Throw("expected key=value, not '" + words[i] + "'");
            const std::string key = words[i].substr(0, eq);
            if (!known.count(key))
                Throw("unknown option '" + key + "'");
            // emplace leaves an existing entry alone and reports it, so a repeated key is caught
            // rather than replacing the first value.
            if (!m_values.emplace(key, words[i].substr(eq + 1)).second)
                Throw("option '" + key + "' given twice");
        }
    }
    // Null means the key was not given; an empty value is not null. The pointer is valid as long
    // as this object lives.
    const std::string* Get(const std::string& key) const {
        auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &it->second;
    }
    const std::string& Need(const std::string& key, const std::string& what) const {
        const std::string* p = Get(key);
        if (!p)
            Throw(what + " needs " + key + "=");
        return *p;
    }

private:
    std::map<std::string, std::string> m_values;
};

// The count includes the keyword. Words beyond the minimum pass here and are judged by the caller,
// in general as options.
void NeedWords(const std::vector<std::string>& w, size_t n, const char* usage) {
    if (w.size() < n)
        Throw(std::string("expected: ") + usage);
}

// T1.0 is focus point 0 of T1, B1@300 is the point 300 along bus B1, and 100,200 is a free point.
// The dot is looked for first, so 1.5,2 is taken as an element end and refused. Whether the name
// exists is left to Finish, so a line may come before the elements it joins.
End ParseEnd(const std::string& s) {
    End end;
    if (const size_t dot = s.find('.'); dot != std::string::npos) {
        end.kind = End::Focus;
        end.id = s.substr(0, dot);
        // The bound of 255 is only a first limit; Scene::Build compares the index with the number
        // of points the figure has.
        end.nIndex = int(Integer(s.substr(dot + 1), 0, 255, "focus point of '" + end.id + "'"));
    } else if (const size_t at = s.find('@'); at != std::string::npos) {
        end.kind = End::OnBus;
        end.id = s.substr(0, at);
        end.nIndex = int(Integer(s.substr(at + 1), -kMaxCoordinate, kMaxCoordinate,
                                 "point on bus '" + end.id + "'"));
    } else if (s.find(',') != std::string::npos) {
        end.kind = End::Free;
        end.pt = ParsePoint(s, "a free end");
        // Free ends leave here because they have no name to check.
        return end;
    } else {
        Throw("a connection end is ELEMENT.N, BUS@N or X,Y, not '" + s + "'");
    }
    if (!ValidId(end.id))
        Throw("'" + end.id + "' is not a name");
    return end;
}

class Parser {
public:
    void Statement(const std::vector<std::string>& w, int nLine) {
        const std::string& keyword = w[0];
        if (keyword == "title") {
            NeedWords(w, 2, "title TEXT");
            if (w.size() > 2)
                Throw("title takes one text; quote it");
            m_d.title = DrawableText(w[1], "the title");
        } else if (keyword == "size") {
            if (w.size() != 3)
                Throw("expected: size WIDTH HEIGHT");
            if (m_nSizeLine)
                Throw("size already given on line " + std::to_string(m_nSizeLine));
            m_nSizeLine = nLine;
            m_d.nWidth = int(Integer(w[1], 1, kMaxSide, "size"));
            m_d.nHeight = int(Integer(w[2], 1, kMaxSide, "size"));
        } else if (keyword == "figures" || keyword == "voltage-colors") {
            if (w.size() != 2)
                Throw("expected: " + keyword + " PATH");
            (keyword == "figures" ? m_d.figures : m_d.voltageColors) = w[1];
        } else if (keyword == "groups") {
            GroupsStatement(w, nLine);
        } else if (keyword == "element") {
            ElementStatement(w, nLine);
        } else if (keyword == "bus") {
            BusStatement(w, nLine);
        } else if (keyword == "line") {
            LineStatement(w, nLine);
        } else if (keyword == "text") {
            TextStatement(w, nLine);
        } else {
            Throw("unknown statement '" + keyword + "'");
        }
    }

    // What can only be checked once every line is read.
    void Finish(Error& error) {
        if (m_d.nWidth == 0) {
            error = {0, "no size statement: the diagram needs size WIDTH HEIGHT"};
            throw error;
        }
        // Looked up in the names' map rather than by a walk of the elements or buses, so that
        // a diagram's connections cost the same for each whatever its size.
        for (const Connection& c : m_d.connections) {
            for (const End* e : {&c.from, &c.to}) {
                const auto it = m_ids.find(e->id);
                if (e->kind == End::Focus && (it == m_ids.end() || it->second.bBus))
                    throw Error{c.nLine, "no element '" + e->id + "'"};
                if (e->kind == End::OnBus && (it == m_ids.end() || !it->second.bBus))
                    throw Error{c.nLine, "no bus '" + e->id + "'"};
            }
        }
    }

    Diagram m_d;

private:
    void NewId(const std::string& id, int nLine, bool bBus) {
        if (!ValidId(id))
            Throw("'" + id + "' is not a name: letters, digits, '_' and '-'");
        if (auto [it, bNew] = m_ids.emplace(id, Name{nLine, bBus}); !bNew)
            Throw("'" + id + "' is already the name of line " + std::to_string(it->second.nLine));
    }

    void GroupsStatement(const std::vector<std::string>& w, int nLine) {
        NeedWords(w, 3, "groups CODE R,R... R,R...");
        Groups g;
        g.nLine = nLine;
        g.nCode = int(Integer(w[1], 0, 65535, "groups CODE"));
        for (size_t i = 2; i < w.size(); ++i) {
            std::vector<int> records;
            for (const std::string& r : Split(w[i], ','))
                records.push_back(int(Integer(r, 0, 9999, "a record index")));
            g.records.push_back(std::move(records));
        }
        if (auto [it, bNew] = m_groupLines.emplace(g.nCode, nLine); !bNew)
            Throw("groups for code " + w[1] + " already given on line " +
                  std::to_string(it->second));
        m_d.groups.push_back(std::move(g));
    }

    void ElementStatement(const std::vector<std::string>& w, int nLine) {
        NeedWords(w, 2, "element ID plant=N|code=N|default=F at=X,Y kv=V,...");
        Element e;
        e.nLine = nLine;
        e.id = w[1];
        NewId(e.id, nLine, false);
        const Options o(
            w, 2, {"plant", "code", "default", "at", "kv", "angle", "turn", "label", "label-at"});
        const std::string what = "element '" + e.id + "'";
        const int nKinds = int(o.Get("plant") != nullptr) + int(o.Get("code") != nullptr) +
                           int(o.Get("default") != nullptr);
        if (nKinds != 1)
            Throw(what + " needs exactly one of plant=, code= and default=");
        if (const std::string* p = o.Get("plant")) {
            e.by = FigureBy::Plant;
            e.nValue = int(Integer(*p, 0, 65535, "plant"));
        } else if (const std::string* c = o.Get("code")) {
            e.by = FigureBy::Code;
            e.nValue = int(Integer(*c, 0, 65535, "code"));
        } else {
            e.by = FigureBy::Default;
            e.nValue = int(Integer(*o.Get("default"), 0, 1, "default"));
        }
        e.at = ParsePoint(o.Need("at", what), "at");
        for (const std::string& v : Split(o.Need("kv", what), ','))
            e.windings.push_back(ParseVoltage(v, "kv"));
        if (e.windings.size() > 16)
            Throw(what + " has more than 16 windings");
        if (o.Get("angle") && o.Get("turn"))
            Throw(what + ": angle= and turn= exclude each other");
        if (const std::string* a = o.Get("angle"))
            e.dAngle = Real(*a, "angle");
        if (const std::string* t = o.Get("turn"))
            e.nTurn = int(Integer(*t, 0, 3, "turn"));
        if (const std::string* l = o.Get("label"))
            e.label = DrawableText(*l, "the label");
        if (const std::string* l = o.Get("label-at"))
            e.labelAt = ParsePoint(*l, "label-at");
        m_d.elements.push_back(std::move(e));
    }

    void BusStatement(const std::vector<std::string>& w, int nLine) {
        NeedWords(w, 2, "bus ID from=X,Y to=X,Y kv=V");
        Bus b;
        b.nLine = nLine;
        b.id = w[1];
        NewId(b.id, nLine, true);
        const Options o(w, 2, {"from", "to", "kv", "label"});
        const std::string what = "bus '" + b.id + "'";
        b.from = ParsePoint(o.Need("from", what), "from");
        b.to = ParsePoint(o.Need("to", what), "to");
        if (b.from.x != b.to.x && b.from.y != b.to.y)
            Throw(what + " must be horizontal or vertical");
        b.kv = ParseVoltage(o.Need("kv", what), "kv");
        if (const std::string* l = o.Get("label"))
            b.label = DrawableText(*l, "the label");
        m_d.buses.push_back(std::move(b));
    }

    void LineStatement(const std::vector<std::string>& w, int nLine) {
        NeedWords(w, 3, "line FROM TO kv=V [via=X,Y;X,Y...]");
        Connection c;
        c.nLine = nLine;
        c.from = ParseEnd(w[1]);
        c.to = ParseEnd(w[2]);
        const Options o(w, 3, {"kv", "via"});
        c.kv = ParseVoltage(o.Need("kv", "a line"), "kv");
        // Points are separated by ';' because ',' already separates X from Y: via=10,20;30,20
        // gives two points, kept in order.
        if (const std::string* v = o.Get("via"))
            for (const std::string& p : Split(*v, ';'))
                c.via.push_back(ParsePoint(p, "via"));
        m_d.connections.push_back(std::move(c));
    }

    void TextStatement(const std::vector<std::string>& w, int nLine) {
        NeedWords(w, 3, "text X,Y TEXT [size=N] [align=left|center|right]");
        Text t;
        t.nLine = nLine;
        t.at = ParsePoint(w[1], "text");
        t.text = DrawableText(w[2], "the text");
        const Options o(w, 3, {"size", "align"});
        // Without these options the defaults of Text stand: size 12, centred.
        if (const std::string* s = o.Get("size"))
            t.nSize = int(Integer(*s, 6, 96, "size"));
        if (const std::string* a = o.Get("align")) {
            if (*a == "left")
                t.nAlign = -1;
            else if (*a == "center")
                t.nAlign = 0;
            else if (*a == "right")
                t.nAlign = 1;
            else
                Throw("align takes left, center or right, not '" + *a + "'");
        }
        m_d.texts.push_back(std::move(t));
    }

    // What a name was given to, on which line.
    struct Name {
        int nLine;
        bool bBus;
    };
    std::map<std::string, Name> m_ids;
    std::map<int, int> m_groupLines; // code -> line of its groups statement
    int m_nSizeLine = 0;             // line of the size statement
};

// The message with every control character shown as an escape, so that a NUL inside a word
// does not cut it where it is printed and no byte of the file steers the terminal.
std::string Printable(const std::string& message) {
    std::string out;
    for (unsigned char c : message) {
        if (c >= 0x20 && c != 0x7F) {
            out += char(c);
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += c == 0 ? std::string("\\0") : std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        }
    }
    return out;
}

} // namespace

// A linear search; the pointer goes into the vector and is valid until the vector changes.
const Element* Diagram::FindElement(std::string_view id) const {
    for (const Element& e : elements)
        if (e.id == id)
            return &e;
    return nullptr;
}

const Bus* Diagram::FindBus(std::string_view id) const {
    for (const Bus& b : buses)
        if (b.id == id)
            return &b;
    return nullptr;
}

std::optional<Diagram> ParseDiagram(std::string_view text, Error& error) {
    // Numbers have a decimal point whatever locale the host process has set, as a viewer's
    // toolkit does.
    CLocaleScope cLocale;
    // A byte order mark, which some editors put at the start of UTF-8 text, is not a word.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    Parser parser;
    int nLine = 0;
    try {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            ++nLine;
            const std::vector<std::string> words = Words(text.substr(start, end - start));
            if (!words.empty())
                parser.Statement(words, nLine);
            start = end + 1;
        }
        parser.Finish(error);
    } catch (const Fault& f) {
        error = {nLine, Printable(Shown(f.message))};
        return std::nullopt;
    } catch (const Error& e) {
        error = {e.nLine, Printable(Shown(e.message))};
        return std::nullopt;
    }
    return std::move(parser.m_d);
}

std::string FormatError(const std::string& path, const Error& error) {
    return error.nLine > 0 ? path + ":" + std::to_string(error.nLine) + ": " + error.message
                           : path + ": " + error.message;
}

std::optional<Diagram> ReadDiagramFile(const std::string& path, std::string& error) {
    // Through the library's file layer, which refuses folders, FIFOs and devices without waiting
    // on them; a diagram is read whole, so one far larger than any network's is refused.
    constexpr size_t kMaxBytes = size_t(64) << 20;
    std::string text;
    if (const int nErr = AfxReadSystemFile(path, kMaxBytes, text)) {
        error = path + ": cannot open the file: " +
                (nErr == EFBIG
                     ? "it is larger than " + std::to_string(kMaxBytes >> 20) + " MiB"
                     : GbkToUtf8Lossy(CFileException(CFileException::OsErrorToException(nErr), nErr)
                                          .GetErrorMessage()
                                          .GetString()));
        return std::nullopt;
    }
    Error e;
    std::optional<Diagram> d = ParseDiagram(text, e);
    if (!d)
        error = FormatError(path, e);
    return d;
}

} // namespace pelmora::diagram
