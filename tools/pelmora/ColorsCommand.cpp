// pelmora colors FILE [--json]: the table of a voltage-colour file.
// pelmora colors --from-json IN.json -o OUT.Fig: a voltage-colour file from that JSON.
// pelmora colors --check FILE: what the table holds that the dialogs would refuse or set right.
#include "Commands.h"
#include "Json.h"
#include "JsonReader.h"
#include "PaletteCheck.h"
#include "TableCheck.h"

#include <pelmora/Pelmora.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pelmora::tool {
namespace {

// #RRGGBB of a COLORREF (0x00BBGGRR).
std::string Hex(COLORREF cr) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    return buf;
}

std::string ColorRef(COLORREF cr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", unsigned(cr));
    return buf;
}

void PrintText(CVoltDoc& doc) {
    std::printf("%-4s %10s %10s  %-8s %-10s %s\n", "#", "lower kV", "upper kV", "colour",
                "COLORREF", "width");
    for (int i = 0; i < doc.m_voltages.GetSize(); ++i) {
        const CVoltage* p = doc.m_voltages.GetVoltage(i);
        std::printf("%-4d %10g %10g  %-8s %-10s %d\n", i, double(p->m_fLower), double(p->m_fUpper),
                    Hex(p->m_crColor).c_str(), ColorRef(p->m_crColor).c_str(), p->m_nWidth);
    }
    std::printf("DC colour:      %s %s\n", Hex(doc.m_crDCColor).c_str(),
                ColorRef(doc.m_crDCColor).c_str());
    std::printf("default colour: %s %s\n", Hex(doc.m_crDefColor).c_str(),
                ColorRef(doc.m_crDefColor).c_str());
}

void PrintJson(CVoltDoc& doc) {
    std::string out = "{\n  \"ranges\": [";
    for (int i = 0; i < doc.m_voltages.GetSize(); ++i) {
        const CVoltage* p = doc.m_voltages.GetVoltage(i);
        out += i ? ",\n    " : "\n    ";
        out += "{\"lower\": " + JsonNumber(p->m_fLower) +
               ", \"upper\": " + JsonNumber(p->m_fUpper) +
               ", \"color\": " + JsonString(Hex(p->m_crColor)) +
               ", \"colorref\": " + std::to_string(p->m_crColor) +
               ", \"width\": " + std::to_string(p->m_nWidth) + "}";
    }
    out += doc.m_voltages.GetSize() ? "\n  ],\n" : "],\n";
    out += "  \"dc\": {\"color\": " + JsonString(Hex(doc.m_crDCColor)) +
           ", \"colorref\": " + std::to_string(doc.m_crDCColor) + "},\n";
    out += "  \"default\": {\"color\": " + JsonString(Hex(doc.m_crDefColor)) +
           ", \"colorref\": " + std::to_string(doc.m_crDefColor) + "}\n}\n";
    std::fputs(out.c_str(), stdout);
}

// The table as the JSON gives it, each value checked and named by its path when it is wrong.
struct Range {
    float fLower, fUpper;
    COLORREF cr;
    WORD wWidth;
};
struct Table {
    std::vector<Range> ranges;
    COLORREF crDC = 0, crDefault = 0;
};

class TableReader {
public:
    bool Read(const JsonValue& root, Table& t) {
        if (!Kind(root, JsonValue::Object, "the table", "an object") ||
            !Only(root, "the table", {"ranges", "dc", "default"}))
            return false;
        const JsonValue* pRanges = Need(root, "ranges", "the table");
        if (!pRanges || !Kind(*pRanges, JsonValue::Array, "ranges", "an array"))
            return false;
        for (size_t i = 0; i < pRanges->items.size(); ++i) {
            const JsonValue& r = pRanges->items[i];
            const std::string path = "ranges[" + std::to_string(i) + "]";
            Range range;
            if (!Kind(r, JsonValue::Object, path, "an object") ||
                !Only(r, path, {"lower", "upper", "color", "colorref", "width"}) ||
                !Float(r, path, "lower", range.fLower) || !Float(r, path, "upper", range.fUpper) ||
                !Color(r, path, range.cr) || !Width(r, path, range.wWidth))
                return false;
            t.ranges.push_back(range);
        }
        for (auto [name, pColor] : {std::pair{"dc", &t.crDC}, std::pair{"default", &t.crDefault}}) {
            const JsonValue* p = Need(root, name, "the table");
            if (!p || !Kind(*p, JsonValue::Object, name, "an object") ||
                !Only(*p, name, {"color", "colorref"}) || !Color(*p, name, *pColor))
                return false;
        }
        return true;
    }
    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& message) {
        m_error = message;
        return false;
    }
    bool Kind(const JsonValue& v, JsonValue::Kind kind, const std::string& path, const char* what) {
        return v.kind == kind || Fail(path + " must be " + what);
    }
    bool Only(const JsonValue& v, const std::string& path,
              std::initializer_list<const char*> names) {
        for (const auto& [key, value] : v.members) {
            bool bKnown = false;
            for (const char* n : names)
                bKnown = bKnown || key == n;
            if (!bKnown)
                return Fail(path + ": unknown field \"" + key + "\"");
        }
        return true;
    }
    const JsonValue* Need(const JsonValue& v, const char* name, const std::string& path) {
        const JsonValue* p = v.Member(name);
        if (!p)
            Fail(path + " needs the field \"" + name + "\"");
        return p;
    }
    // A float as colors --json prints it; null stands for a value that is not a number.
    bool Float(const JsonValue& v, const std::string& path, const char* name, float& f) {
        const JsonValue* p = Need(v, name, path);
        if (!p)
            return false;
        if (p->kind == JsonValue::Null) {
            f = NAN;
            return true;
        }
        if (p->kind != JsonValue::Number)
            return Fail(path + "." + name + " must be a number of kV");
        f = std::strtof(p->text.c_str(), nullptr);
        return std::isfinite(f) || Fail(path + "." + name + " is too large for a float");
    }
    bool Width(const JsonValue& v, const std::string& path, WORD& w) {
        const JsonValue* p = Need(v, "width", path);
        if (!p)
            return false;
        // The widths that the range dialog offers; a file may hold others, which colors
        // --check names.
        if (p->kind != JsonValue::Number || p->number != std::floor(p->number) || p->number < 0 ||
            p->number > g_nMaxWidth)
            return Fail(path + ".width must be a whole number from 0 to " +
                        std::to_string(g_nMaxWidth));
        w = WORD(p->number);
        return true;
    }
    // "color" as #RRGGBB and "colorref" as 0x00BBGGRR in decimal: either, or both when they
    // agree; colorref keeps the high byte, which #RRGGBB cannot show.
    bool Color(const JsonValue& v, const std::string& path, COLORREF& cr) {
        const JsonValue* pColor = v.Member("color");
        const JsonValue* pRef = v.Member("colorref");
        if (!pColor && !pRef)
            return Fail(path + " needs the field \"color\" or \"colorref\"");
        COLORREF crFromColor = 0;
        if (pColor && (pColor->kind != JsonValue::String || pColor->text.size() != 7 ||
                       !ParseColorArgument(pColor->text, crFromColor)))
            return Fail(path + ".color must be a colour #RRGGBB");
        if (pRef) {
            if (pRef->kind != JsonValue::Number || pRef->number != std::floor(pRef->number) ||
                pRef->number < 0 || pRef->number > 4294967295.0)
                return Fail(path + ".colorref must be a whole number from 0 to 4294967295");
            cr = COLORREF(pRef->number);
            if (pColor && (cr & 0xFFFFFF) != crFromColor)
                return Fail(path + ".color " + pColor->text + " and .colorref " + pRef->text +
                            " are not the same colour");
            return true;
        }
        cr = crFromColor;
        return true;
    }

    std::string m_error;
};

// The tables that colors --preset writes. "default" is the bundled examples/Pelmora.Fig;
// "safe" keeps its levels and widths in colours that readers with any of the common colour
// deficiencies tell apart: each is a colour of the Okabe-Ito palette, darkened where needed
// (its light scaled down, its hue kept) to stand out on white, chosen so that every pair,
// DC and default included, passes colors --check.
Table PresetTable(bool bSafe) {
    struct Level {
        float fLower, fUpper;
        COLORREF crDefault, crSafe;
        WORD wWidth;
    };
    static const Level kLevels[] = {
        {0.2f, 1.0f, RGB(0x8B, 0x5A, 0x2B), RGB(0x71, 0x2F, 0x00), 1},     // vermilion, dark
        {6.0f, 10.5f, RGB(0x00, 0x80, 0x80), RGB(0x00, 0x67, 0x4A), 1},    // bluish green, dark
        {35.0f, 35.0f, RGB(0xD4, 0xA0, 0x17), RGB(0x9F, 0x97, 0x29), 2},   // yellow, darkened
        {66.0f, 110.0f, RGB(0xC0, 0x00, 0x60), RGB(0xCC, 0x79, 0xA7), 2},  // reddish purple
        {220.0f, 220.0f, RGB(0x60, 0x2C, 0xB0), RGB(0x9C, 0x5B, 0x7F), 3}, // reddish purple, dark
        {330.0f, 330.0f, RGB(0x1E, 0x5A, 0xD8), RGB(0x00, 0x72, 0xB2), 3}, // blue
        {500.0f, 500.0f, RGB(0xE0, 0x40, 0x10), RGB(0xB0, 0x4C, 0x00), 4}, // vermilion, darkened
        {750.0f, 750.0f, RGB(0x20, 0x8A, 0x30), RGB(0x00, 0x9E, 0x73), 5}, // bluish green
    };
    Table t;
    for (const Level& l : kLevels)
        t.ranges.push_back(Range{l.fLower, l.fUpper, bSafe ? l.crSafe : l.crDefault, l.wWidth});
    t.crDC = bSafe ? RGB(0x00, 0x3F, 0x66) : RGB(0x00, 0xB0, 0xF0); // blue, dark
    t.crDefault = bSafe ? RGB(0x00, 0x00, 0x00) : RGB(0xA0, 0xA0, 0xA0);
    return t;
}

void PutDword(std::string& out, DWORD n) {
    for (int i = 0; i < 4; ++i)
        out += char((n >> (8 * i)) & 0xFF);
}

// The table in the layout the document reads; the document itself then writes the target.
std::string FileBytes(const Table& t) {
    std::string out;
    PutDword(out, CVoltDoc::c_FileType);
    PutDword(out, t.crDC);
    PutDword(out, t.crDefault);
    PutDword(out, DWORD(t.ranges.size()));
    for (const Range& r : t.ranges) {
        DWORD upper, lower;
        std::memcpy(&upper, &r.fUpper, 4);
        std::memcpy(&lower, &r.fLower, 4);
        PutDword(out, upper);
        PutDword(out, lower);
        PutDword(out, r.cr);
        out += char(r.wWidth & 0xFF);
        out += char(r.wWidth >> 8);
    }
    return out;
}

// The finding as a field of the JSON table.
std::string JsonFinding(const TableFinding& f) {
    std::string path = f.nRange < 0 ? "the table" : "ranges[" + std::to_string(f.nRange) + "]";
    if (!f.field.empty())
        path += "." + f.field;
    return path + ": " + f.text;
}

// Writes the table to out, or to standard output for "-": the bytes go to a scratch file that
// the document opens; the document then saves itself to the target, replacing it only once all
// of it is written. A table that the dialogs would refuse is not written. Messages name the
// source of the table. The exit status.
int WriteTable(const Table& table, const std::string& in, const std::string& out) {
    const bool bStdout = out == "-";
    const std::string untouched = bStdout ? "nothing is written" : out + " is left as it was";
    char scratch[] = "/tmp/pelmora-colors-XXXXXX";
    const int fd = mkstemp(scratch);
    const std::string bytes = FileBytes(table);
    const bool bWritten = fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    if (fd >= 0)
        close(fd);
    int nStatus = 0;
    if (!bWritten) {
        nStatus = Message(in, std::string("cannot write a scratch file: ") + std::strerror(errno));
    } else {
        CVoltDoc doc;
        CountingConsole console(in);
        if (!doc.OnOpenDocument(scratch) || console.Boxes() > 0 ||
            doc.m_voltages.GetSize() != int(table.ranges.size())) {
            nStatus = Message(in, "the table does not read back" + console.Reason());
        } else {
            // A table that the dialogs would refuse is not written; the first such finding
            // names its field.
            const TableFindings findings = CheckTable(doc);
            const auto refused = std::find_if(findings.begin(), findings.end(),
                                              [](const TableFinding& f) { return f.bRefused; });
            if (refused != findings.end()) {
                nStatus = Message(in, JsonFinding(*refused) + "; " + untouched);
            } else {
                // For "-" the document saves over the scratch file, which then goes to stdout.
                doc.SetPathName(bStdout ? CString(scratch) : PathArgument(out));
                if (!doc.SaveVoltDoc() || console.Boxes() > 0) {
                    nStatus = Message(bStdout ? in : out, "cannot write it" + console.Reason());
                } else if (bStdout) {
                    std::ifstream saved(scratch, std::ios::binary);
                    const std::string data{std::istreambuf_iterator<char>(saved),
                                           std::istreambuf_iterator<char>()};
                    if (!saved || std::fwrite(data.data(), 1, data.size(), stdout) != data.size() ||
                        std::fflush(stdout) != 0)
                        nStatus = Message("standard output", "cannot write the table");
                }
            }
        }
    }
    if (fd >= 0)
        unlink(scratch);
    return nStatus;
}

// A table of every voltage a network has is some thousand ranges; a file far beyond that is
// not a table.
constexpr size_t kMaxJson = size_t(64) << 20;

int FromJson(const Args& args) {
    std::string in, out;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--from-json" || args[i] == "-o") && i + 1 < args.size()) {
            (args[i] == "-o" ? out : in) = args[i + 1];
            ++i;
        } else if (args[i] == "--from-json" || args[i] == "-o") {
            return UsageError("colors", "option '" + args[i] + "' needs a value");
        } else {
            return UsageError("colors", "unexpected argument '" + args[i] + "'");
        }
    }
    if (in.empty() || out.empty())
        return UsageError("colors", "--from-json needs IN.json and -o OUT.Fig (or -o -)");
    if (out == "-" && !RefuseTerminal("colors"))
        return 2;
    std::string text;
    if (!ReadWholeFile(in, kMaxJson, text))
        return 1;
    const std::string untouched = out == "-" ? "nothing is written" : out + " is left as it was";
    std::string error;
    const std::optional<JsonValue> root = ParseJson(text, &error);
    Table table;
    TableReader reader;
    if (!root || !reader.Read(*root, table))
        return Message(in, (root ? reader.Error() : error) + "; " + untouched);
    return WriteTable(table, in, out);
}

int FromPreset(const Args& args) {
    std::string name, out;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--preset" || args[i] == "-o") && i + 1 < args.size()) {
            (args[i] == "-o" ? out : name) = args[i + 1];
            ++i;
        } else {
            return UsageError("colors", "unexpected argument '" + args[i] + "'");
        }
    }
    if (name != "default" && name != "safe")
        return UsageError("colors", "--preset takes default or safe, not '" + name + "'");
    if (out.empty())
        return UsageError("colors", "--preset needs -o OUT.Fig (or -o -)");
    if (out == "-" && !RefuseTerminal("colors"))
        return 2;
    return WriteTable(PresetTable(name == "safe"), "--preset " + name, out);
}

// Opens the file as the library does. False, after the tool's line, when it cannot.
bool OpenTable(CVoltDoc& doc, const std::string& file) {
    CountingConsole console(file);
    // A file with the wrong magic number opens as an empty table after a notice; the tool
    // counts that as a file it cannot read.
    if (!doc.OnOpenDocument(PathArgument(file)) || console.Boxes() > 0) {
        Message(file, "cannot read it as a voltage-colour file" + console.Reason());
        return false;
    }
    return true;
}

// A range as the findings name it: "range 3 (66–110 kV)".
std::string RangeName(int i, const CVoltage& v) {
    char buf[96];
    if (v.m_fLower == v.m_fUpper)
        std::snprintf(buf, sizeof buf, "range %d (%g kV)", i, double(v.m_fUpper));
    else
        std::snprintf(buf, sizeof buf, "range %d (%g–%g kV)", i, double(v.m_fLower),
                      double(v.m_fUpper));
    return buf;
}

Rgb RgbOf(COLORREF cr) {
    return Rgb{GetRValue(cr), GetGValue(cr), GetBValue(cr)};
}

// colors --check FILE: what the table holds that the dialogs would refuse or set right, each
// as "FILE: range N: text"; then the colours of every range, the DC and the default colour,
// against each other in every vision and against white paper; then the count.
int Check(const Args& args) {
    if (args.size() != 2)
        return UsageError("colors", "--check takes one voltage-colour file");
    const std::string& file = args[1];
    CVoltDoc doc;
    if (!OpenTable(doc, file))
        return 1;
    const TableFindings table = CheckTable(doc);
    for (const TableFinding& f : table) {
        if (f.nRange < 0)
            std::printf("%s: %s\n", file.c_str(), f.text.c_str());
        else
            std::printf("%s: range %d: %s\n", file.c_str(), f.nRange, f.text.c_str());
    }
    std::vector<PaletteEntry> entries;
    for (int i = 0; i < doc.m_voltages.GetSize(); ++i) {
        const CVoltage& v = *doc.m_voltages.GetVoltage(i);
        entries.push_back(
            PaletteEntry{RangeName(i, v) + " " + Hex(v.m_crColor), RgbOf(v.m_crColor)});
    }
    entries.push_back(
        PaletteEntry{"the DC colour " + Hex(doc.m_crDCColor), RgbOf(doc.m_crDCColor)});
    entries.push_back(
        PaletteEntry{"the default colour " + Hex(doc.m_crDefColor), RgbOf(doc.m_crDefColor)});
    const std::vector<PaletteFinding> palette = CheckPalette(entries);
    for (const PaletteFinding& f : palette)
        std::printf("%s: %s\n", file.c_str(), DescribeFinding(f, entries).c_str());
    const size_t nFindings = table.size() + palette.size();
    std::printf("%s: %zu finding(s)\n", file.c_str(), nFindings);
    if (!FinishStandardOutput())
        return 1;
    return nFindings == 0 ? 0 : 1;
}

} // namespace

int RunColors(const Args& args) {
    if (std::find(args.begin(), args.end(), "--preset") != args.end())
        return FromPreset(args);
    if (!args.empty() && (args[0] == "--from-json" || args[0] == "-o"))
        return FromJson(args);
    if (!args.empty() && args[0] == "--check")
        return Check(args);
    std::string file;
    bool bJson;
    if (!ParseFileArguments("colors", args, file, bJson))
        return 2;
    CVoltDoc doc;
    if (!OpenTable(doc, file))
        return 1;
    if (bJson)
        PrintJson(doc);
    else
        PrintText(doc);
    return FinishStandardOutput() ? 0 : 1;
}

} // namespace pelmora::tool
