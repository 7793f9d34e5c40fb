// pelmora colors FILE [--json]: the table of a voltage-colour file.
#include "Commands.h"
#include "Json.h"

#include <pelmora/Pelmora.h>

#include <cstdio>
#include <string>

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

} // namespace

int RunColors(const Args& args) {
    std::string file;
    bool bJson;
    if (!ParseFileArguments("colors", args, file, bJson))
        return 2;
    CVoltDoc doc;
    CountingConsole console;
    // A file with the wrong magic number opens as an empty table after a notice; the tool
    // counts that as a file it cannot read.
    if (!doc.OnOpenDocument(PathArgument(file)) || console.Boxes() > 0) {
        std::fprintf(stderr, "pelmora colors: cannot read '%s' as a voltage-colour file\n",
                     file.c_str());
        return 1;
    }
    if (bJson)
        PrintJson(doc);
    else
        PrintText(doc);
    return 0;
}

} // namespace pelmora::tool
