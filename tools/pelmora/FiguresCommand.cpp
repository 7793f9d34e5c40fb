// pelmora figures FILE [--json]: the figures of a symbol file; figures --check FILE: what
// the reader would repair or drop in it.
#include "Commands.h"
#include "FigureCheck.h"
#include "Json.h"

#include <pelmora/Pelmora.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::tool {
namespace {

using namespace pelmora::figure;

// The number of records before the end marker; a record the stream cuts short, or an
// opcode the stream layout does not know, ends the count.
int CountRecords(CDWordArray& data) {
    int nRecords = 0;
    for (int i = 0, n; (n = RecordLength(data, i)) > 0; i += n)
        ++nRecords;
    return nRecords;
}

std::string Name(CFigure& figure) {
    return AfxToUtf8(figure.GetBlockName());
}

// The name padded to a column of nWidth; a GBK character takes two bytes and two columns,
// so the GBK length is the width on a terminal.
std::string PaddedName(CFigure& figure, int nWidth) {
    std::string s = Name(figure);
    int nLength = figure.GetBlockName().GetLength();
    if (nLength < nWidth)
        s.append(size_t(nWidth - nLength), ' ');
    return s;
}

std::string Focus(CFigure& figure) {
    std::string s;
    for (int i = 0; i < figure.m_nFocus; ++i) {
        const CPoint& pt = figure.GetFocus(i);
        if (i)
            s += ' ';
        s += std::to_string(pt.x);
        s += ',';
        s += std::to_string(pt.y);
    }
    return s.empty() ? "-" : s;
}

void PrintText(const std::vector<std::pair<WORD, CFigure*>>& figures) {
    std::printf("%-6s %-16s %-22s %10s %10s %7s  %s\n", "code", "name", "rectangle", "lower kV",
                "upper kV", "records", "focus points");
    for (const auto& [wType, pFigure] : figures) {
        CRect rc = pFigure->GetFigureRect();
        char szRect[64];
        std::snprintf(szRect, sizeof szRect, "%d,%d,%d,%d", int(rc.left), int(rc.top),
                      int(rc.right), int(rc.bottom));
        std::printf("%-6u %s %-22s %10g %10g %7d  %s\n", unsigned(wType),
                    PaddedName(*pFigure, 16).c_str(), szRect, double(pFigure->m_fLower),
                    double(pFigure->m_fUpper), CountRecords(*pFigure->GetData()),
                    Focus(*pFigure).c_str());
    }
    std::printf("%d figure(s)\n", int(figures.size()));
}

void PrintJson(const std::vector<std::pair<WORD, CFigure*>>& figures) {
    std::string out = "{\n  \"figures\": [";
    bool bFirst = true;
    for (const auto& [wType, pFigure] : figures) {
        CRect rc = pFigure->GetFigureRect();
        out += bFirst ? "\n    " : ",\n    ";
        bFirst = false;
        out += "{\"code\": " + std::to_string(wType) + ", \"name\": " + JsonString(Name(*pFigure)) +
               ", \"rect\": [" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " +
               std::to_string(rc.right) + ", " + std::to_string(rc.bottom) +
               "], \"lower\": " + JsonNumber(pFigure->m_fLower) +
               ", \"upper\": " + JsonNumber(pFigure->m_fUpper) + ", \"focus\": [";
        for (int i = 0; i < pFigure->m_nFocus; ++i) {
            const CPoint& pt = pFigure->GetFocus(i);
            out += i ? ", [" : "[";
            out += std::to_string(pt.x);
            out += ", ";
            out += std::to_string(pt.y);
            out += ']';
        }
        out += "], \"records\": " + std::to_string(CountRecords(*pFigure->GetData())) +
               ", \"words\": " + std::to_string(pFigure->GetData()->GetSize()) + "}";
    }
    out += figures.empty() ? "],\n" : "\n  ],\n";
    out += "  \"count\": " + std::to_string(figures.size()) + "\n}\n";
    std::fputs(out.c_str(), stdout);
}

} // namespace

int RunFigures(const Args& args) {
    // --check FILE: what the reader would repair or drop, rather than the figures.
    if (!args.empty() && args[0] == "--check") {
        if (args.size() != 2)
            return UsageError("figures", "--check takes one symbol file");
        return RunFigureCheck(args[1]);
    }
    std::string file;
    bool bJson;
    if (!ParseFileArguments("figures", args, file, bJson))
        return 2;
    int nStatus = 0;
    {
        CountingConsole console(file);
        // Without the summary every box is a report of a problem: the file did not open or
        // read, or a line of it is malformed.
        if (!CFigure::OpenFigureFile(PathArgument(file), FALSE) || console.Boxes() > 0)
            nStatus = Message(file, "cannot load it as a symbol file" + console.Reason());
    }
    if (nStatus == 0) {
        WarnAboutSymbolFile(file, true);
        std::vector<std::pair<WORD, CFigure*>> figures = FiguresByCode();
        if (bJson)
            PrintJson(figures);
        else
            PrintText(figures);
        if (!FinishStandardOutput())
            nStatus = 1;
    }
    CFigure::RemoveAllFigures();
    return nStatus;
}

} // namespace pelmora::tool
