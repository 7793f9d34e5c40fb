/*
 * Parses JSON strictly by recursive descent into a tree of JsonValue. ParseJson drops a byte order
 * mark and gives the rest to a Reader, whose Document reads one value and insists that nothing but
 * blanks follows it. Value picks the reading method by the first character, and objects and arrays
 * call it again for what they hold. The methods share one position, m_i, and one message, m_error,
 * and a false return travels straight up to ParseJson, which turns the two into the error text.
 */
#include "JsonReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace pelmora::tool {
namespace {

// Bounds the recursion, so that hostile or broken nesting cannot exhaust the stack. The outermost
// value has depth 0 and the test is "greater than", so 65 nested brackets are read and the 66th
// fails.
constexpr int kMaxDepth = 64;

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool Document(JsonValue& v) {
        if (!Value(v, 0))
            return false;
        // Value stops right after its last character, so blanks such as a final newline have to be
        // skipped before the end is tested.
        Blank();
        if (m_i != m_text.size())
            return Fail("text after the end of the value");
        return true;
    }

    // Counts the newlines before the place where reading stopped. It is worked out only after a
    // failure, so successful parsing need not keep track of lines.
    std::string Error() const {
        int nLine = 1;
        for (size_t i = 0; i < m_i && i < m_text.size(); ++i)
            nLine += m_text[i] == '\n';
        return "line " + std::to_string(nLine) + ": " + m_error;
    }

private:
    bool Fail(std::string message) {
        // The first message wins, because the innermost method knows best what is wrong. When Hex4
        // fails on the second half of a surrogate pair, its message stays although StringValue
        // calls Fail again.
        if (m_error.empty())
            m_error = std::move(message);
        return false;
    }

    void Blank() {
        while (m_i < m_text.size() && (m_text[m_i] == ' ' || m_text[m_i] == '\t' ||
                                       m_text[m_i] == '\n' || m_text[m_i] == '\r'))
            ++m_i;
    }

    // Moves on only when the whole word is there, so a caller can try one word after another from
    // the same place. It doesn't look at what follows: in "trueish" the word matches, and the
    // caller then rejects "ish".
    bool Word(std::string_view w) {
        if (m_text.substr(m_i, w.size()) != w)
            return false;
        m_i += w.size();
        return true;
    }

    // Fills v, which must be freshly made: "false" and "null" rely on the defaults of b and kind,
    // and the items and members are appended.
    bool Value(JsonValue& v, int nDepth) {
        if (nDepth > kMaxDepth)
            return Fail("values nested too deeply");
        Blank();
        if (m_i >= m_text.size())
            return Fail("a value is missing at the end of the text");
        const char c = m_text[m_i];
        if (c == '{')
            return ObjectValue(v, nDepth);
        if (c == '[')
            return ArrayValue(v, nDepth);
        if (c == '"') {
            v.kind = JsonValue::String;
            return StringValue(v.text);
        }
        if (Word("true")) {
            v.kind = JsonValue::Bool;
            v.b = true;
            return true;
        }
        if (Word("false")) {
            v.kind = JsonValue::Bool;
            return true;
        }
        if (Word("null"))
            return true;
        // Whatever begins no other kind ends here, so a stray character is reported by NumberValue
        // as "expected a value".
        return NumberValue(v);
    }

    bool ObjectValue(JsonValue& v, int nDepth) {
        v.kind = JsonValue::Object;
        ++m_i;
        Blank();
        // The empty object is handled before the loop, as the loop demands a name each time round.
        // That is also why a comma before the closing brace is refused.
        if (m_i < m_text.size() && m_text[m_i] == '}') {
            ++m_i;
            return true;
        }
        // The names so far, so that a repeated one is found without a walk of the members.
        std::set<std::string> names;
        for (;;) {
            Blank();
            std::string name;
            if (m_i >= m_text.size() || m_text[m_i] != '"')
                return Fail("expected a member name in double quotes");
            if (!StringValue(name))
                return false;
            Blank();
            if (m_i >= m_text.size() || m_text[m_i] != ':')
                return Fail("expected ':' after \"" + name + "\"");
            ++m_i;
            JsonValue member;
            if (!Value(member, nDepth + 1))
                return false;
            // The set takes a copy of the name, since the name itself is moved into members two
            // lines on. The test comes after the member's value is read, so a fault inside that
            // value is reported first.
            if (!names.insert(name).second)
                return Fail("member \"" + name + "\" given twice");
            v.members.emplace_back(std::move(name), std::move(member));
            Blank();
            if (m_i < m_text.size() && m_text[m_i] == ',') {
                ++m_i;
                continue;
            }
            if (m_i < m_text.size() && m_text[m_i] == '}') {
                ++m_i;
                return true;
            }
            return Fail("expected ',' or '}' in an object");
        }
    }

    bool ArrayValue(JsonValue& v, int nDepth) {
        v.kind = JsonValue::Array;
        ++m_i;
        Blank();
        // As with objects, only here may the bracket close at once. In "[1,]" the loop asks for a
        // value after the comma, meets the bracket and fails.
        if (m_i < m_text.size() && m_text[m_i] == ']') {
            ++m_i;
            return true;
        }
        for (;;) {
            JsonValue item;
            if (!Value(item, nDepth + 1))
                return false;
            v.items.push_back(std::move(item));
            Blank();
            if (m_i < m_text.size() && m_text[m_i] == ',') {
                ++m_i;
                continue;
            }
            if (m_i < m_text.size() && m_text[m_i] == ']') {
                ++m_i;
                return true;
            }
            return Fail("expected ',' or ']' in an array");
        }
    }

    // Writes a code point in one to four bytes, six bits in each byte after the first. 0x20AC
    // becomes E2 82 AC. The caller has already ruled out lone surrogates, and a joined pair
    // reaches 0x10FFFF at most.
    static void AppendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    bool Hex4(unsigned& n) {
        // Checking the length once here lets the loop below read four characters without testing
        // for the end.
        if (m_i + 4 > m_text.size())
            return Fail("a \\u escape is cut short");
        n = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = m_text[m_i++];
            n <<= 4;
            if (c >= '0' && c <= '9')
                n |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                n |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                n |= unsigned(c - 'A' + 10);
            else
                return Fail("a \\u escape needs four hexadecimal digits");
        }
        return true;
    }

    // Appends the decoded text to out, with m_i on the opening quote at the start and past the
    // closing one on success.
    bool StringValue(std::string& out) {
        ++m_i; // the opening quote
        for (;;) {
            if (m_i >= m_text.size())
                return Fail("a string is not closed");
            const char c = m_text[m_i++];
            if (c == '"')
                return true;
            // The cast matters where char is signed: the bytes of UTF-8 text from 0x80 up would be
            // negative there and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("a control character inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_i >= m_text.size())
                return Fail("a string is not closed");
            const char e = m_text[m_i++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp;
                if (!Hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00) {
                    unsigned lo;
                    if (!Word("\\u") || !Hex4(lo) || lo < 0xDC00 || lo >= 0xE000)
                        return Fail("a \\u escape of half a surrogate pair");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    return Fail("a \\u escape of half a surrogate pair");
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                return Fail(std::string("an unknown escape \\") + e);
            }
        }
    }

    // Walks the JSON grammar by hand before converting, because strtod alone would also take forms
    // such as "0x10", "inf" and "nan".
    bool NumberValue(JsonValue& v) {
        const size_t start = m_i;
        if (m_i < m_text.size() && m_text[m_i] == '-')
            ++m_i;
        auto digits = [&] {
            const size_t from = m_i;
            while (m_i < m_text.size() && m_text[m_i] >= '0' && m_text[m_i] <= '9')
                ++m_i;
            return m_i > from;
        };
        if (!digits())
            return Fail("expected a value");
        // The comparison with '-' adds 1 when there is a sign, so both tests look past it. "-0" is
        // two characters long and passes; "-01" is three and fails. In "0.5" only the "0" has been
        // read so far.
        if (m_text[start + (m_text[start] == '-')] == '0' &&
            m_i - start > 1 + (m_text[start] == '-'))
            return Fail("a number with a leading zero");
        if (m_i < m_text.size() && m_text[m_i] == '.') {
            ++m_i;
            if (!digits())
                return Fail("a number needs digits after its point");
        }
        if (m_i < m_text.size() && (m_text[m_i] == 'e' || m_text[m_i] == 'E')) {
            ++m_i;
            if (m_i < m_text.size() && (m_text[m_i] == '+' || m_text[m_i] == '-'))
                ++m_i;
            if (!digits())
                return Fail("a number needs digits in its exponent");
        }
        v.kind = JsonValue::Number;
        // The copy gives strtod the terminating zero that a string_view lacks, and keeps the
        // digits as they were written.
        v.text = std::string(m_text.substr(start, m_i - start));
        errno = 0;
        v.number = std::strtod(v.text.c_str(), nullptr);
        return true;
    }

    std::string_view m_text;
    size_t m_i = 0;
    std::string m_error;
};

} // namespace

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

// Walks the members in order and returns a pointer into this value, valid only while the members
// stay unchanged. It is null when no member has the name, which includes values that aren't
// objects.
const JsonValue* JsonValue::Member(std::string_view name) const {
    for (const auto& [key, value] : members)
        if (key == name)
            return &value;
    return nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view text, std::string* pError) {
    // A byte order mark, which some editors put at the start of UTF-8 text, is not a value.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // The reader only views the text, but names and strings are copied out, so the result may
    // outlive it.
    Reader reader(text);
    JsonValue v;
    if (!reader.Document(v)) {
        if (pError)
            *pError = reader.Error();
        return std::nullopt;
    }
    return v;
}

} // namespace pelmora::tool
