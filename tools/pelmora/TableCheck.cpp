#include "TableCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace pelmora::tool {
namespace {

std::string Kv(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g kV", double(f));
    return buf;
}

std::string Span(const CVoltage& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g-%g kV", double(r.m_fLower), double(r.m_fUpper));
    return buf;
}

const CVoltage& Row(const CVoltDoc& doc, int i) {
    return *doc.m_voltages.GetVoltage(i);
}

} // namespace

void CheckLimits(const CVoltDoc& doc, TableFindings& findings) {
    for (int i = 0; i < doc.m_voltages.GetSize(); ++i) {
        const CVoltage& r = Row(doc, i);
        if (std::isnan(r.m_fLower))
            findings.push_back({i, "lower", "the lower limit is not a number", true});
        if (std::isnan(r.m_fUpper))
            findings.push_back({i, "upper", "the upper limit is not a number", true});
        if (r.m_fLower > r.m_fUpper)
            findings.push_back({i, "lower",
                                "the lower limit " + Kv(r.m_fLower) + " is above the upper limit " +
                                    Kv(r.m_fUpper),
                                true});
    }
}

void CheckOverlaps(const CVoltDoc& doc, TableFindings& findings) {
    // The dialog lets a candidate in unless some range's upper limit is above the candidate's
    // lower and its lower limit is not above the candidate's upper. Two ranges can stand side
    // by side when one of them passes against the other, that is unless each reaches strictly
    // into the other. Each range is named once, against the first range before it that it
    // collides with.
    for (int j = 1; j < doc.m_voltages.GetSize(); ++j) {
        const CVoltage& b = Row(doc, j);
        for (int i = 0; i < j; ++i) {
            const CVoltage& a = Row(doc, i);
            if (a.m_fLower < b.m_fUpper && b.m_fLower < a.m_fUpper) {
                findings.push_back(
                    {j, "", Span(b) + " overlaps range " + std::to_string(i) + ", " + Span(a),
                     true});
                break;
            }
        }
    }
}

void CheckWidths(const CVoltDoc& doc, TableFindings& findings) {
    for (int i = 0; i < doc.m_voltages.GetSize(); ++i) {
        const int nWidth = Row(doc, i).m_nWidth;
        if (nWidth < 0 || nWidth > g_nMaxWidth)
            findings.push_back({i, "width",
                                "the width " + std::to_string(nWidth) + " is outside 0 to " +
                                    std::to_string(g_nMaxWidth),
                                true});
    }
}

void CheckWidthOrder(const CVoltDoc& doc, TableFindings& findings) {
    // The rows as the list shows them; a range whose upper limit is not a number has no place
    // in that order and is named by the check of limits.
    std::vector<int> rows;
    for (int i = 0; i < doc.m_voltages.GetSize(); ++i)
        if (!std::isnan(Row(doc, i).m_fUpper))
            rows.push_back(i);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return Row(doc, a).m_fUpper > Row(doc, b).m_fUpper; });
    for (size_t k = 1; k < rows.size(); ++k) {
        const CVoltage& above = Row(doc, rows[k - 1]);
        const CVoltage& r = Row(doc, rows[k]);
        if (r.m_nWidth > above.m_nWidth)
            findings.push_back({rows[k], "width",
                                "the width " + std::to_string(r.m_nWidth) + " is wider than the " +
                                    std::to_string(above.m_nWidth) + " of range " +
                                    std::to_string(rows[k - 1]) + " (" + Span(above) + ") above it",
                                false});
    }
}

std::span<const TableCheck> TableChecks() {
    static const TableCheck kChecks[] = {CheckLimits, CheckOverlaps, CheckWidths, CheckWidthOrder};
    return kChecks;
}

TableFindings CheckTable(const CVoltDoc& doc) {
    TableFindings findings;
    for (TableCheck check : TableChecks())
        check(doc, findings);
    std::stable_sort(
        findings.begin(), findings.end(),
        [](const TableFinding& a, const TableFinding& b) { return a.nRange < b.nRange; });
    return findings;
}

} // namespace pelmora::tool
