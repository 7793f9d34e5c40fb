#include "PrintStyle.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace pelmora::diagram {

std::optional<Style> ParseStyle(const std::string& name) {
    if (name == "color")
        return Style::Colour;
    if (name == "print")
        return Style::Print;
    return std::nullopt;
}

Level LevelOfRange(CVoltDoc& doc, int i) {
    const CVoltage* p = doc.m_voltages.GetVoltage(i);
    int nRank = 0;
    // Ranked by upper limit, then by lower limit, then by place in the table, so that every
    // range has a rank of its own.
    for (int j = 0; j < doc.m_voltages.GetSize(); ++j) {
        const CVoltage* q = doc.m_voltages.GetVoltage(j);
        if (q->m_fUpper > p->m_fUpper ||
            (q->m_fUpper == p->m_fUpper &&
             (q->m_fLower > p->m_fLower || (q->m_fLower == p->m_fLower && j < i))))
            ++nRank;
    }
    return Level{Level::Range, nRank};
}

Level LevelOf(CVoltDoc& doc, float fKv, bool bDc) {
    if (bDc)
        return Level{Level::Dc, 0};
    CVoltage* p = doc.m_voltages.FindVoltage(fKv);
    return p ? LevelOfRange(doc, doc.m_voltages.Find(p)) : Level{};
}

const std::vector<int>& LevelDashes(const Level& level) {
    // Solid, long dash, dash-dot, dash, dash-dot-dot, dot, short dash-dot, long-short dash.
    static const std::vector<int> kRanges[] = {
        {}, {8, 3}, {8, 3, 1, 3}, {4, 3}, {8, 3, 1, 3, 1, 3}, {1, 3}, {4, 3, 1, 3}, {8, 3, 4, 3},
    };
    static const std::vector<int> kDc = {4, 2, 4, 6};  // pairs of dashes
    static const std::vector<int> kUncovered = {1, 6}; // sparse dots
    switch (level.kind) {
    case Level::Range:
        return kRanges[size_t(level.nRank) % std::size(kRanges)];
    case Level::Dc:
        return kDc;
    case Level::Uncovered:
        break;
    }
    return kUncovered;
}

namespace {

CPoint Along(CPoint a, CPoint b, double t) {
    return CPoint(int(std::lround(a.x + (b.x - a.x) * t)), int(std::lround(a.y + (b.y - a.y) * t)));
}

} // namespace

void StrokeDashed(CDC& dc, const std::vector<CPoint>& points, const std::vector<int>& dashes,
                  int nWidth, COLORREF cr) {
    if (points.empty())
        return;
    CPen pen(PS_SOLID, nWidth, cr);
    CPen* pOld = dc.SelectObject(&pen);
    if (dashes.empty()) {
        dc.MoveTo(points[0]);
        for (size_t i = 1; i < points.size(); ++i)
            dc.LineTo(points[i]);
        // LineTo leaves the last pixel out; the end of a conductor is drawn too.
        dc.LineTo(points.back().x + 1, points.back().y);
    } else {
        const double step = std::max(nWidth, 1) + 1;
        size_t nDash = 0;               // the element of the pattern in force
        double left = dashes[0] * step; // of it, along the line
        bool bOn = true;                // a dash, not a gap
        if (bOn)
            dc.MoveTo(points[0]);
        for (size_t i = 1; i < points.size(); ++i) {
            const CPoint a = points[i - 1], b = points[i];
            const double length = std::hypot(double(b.x - a.x), double(b.y - a.y));
            double done = 0;
            while (length - done > left) {
                done += left;
                const CPoint at = Along(a, b, done / length);
                if (bOn)
                    dc.LineTo(at.x, at.y);
                else
                    dc.MoveTo(at);
                bOn = !bOn;
                nDash = (nDash + 1) % dashes.size();
                left = dashes[nDash] * step;
            }
            left -= length - done;
            if (bOn)
                dc.LineTo(b.x, b.y);
        }
    }
    dc.SelectObject(pOld);
}

} // namespace pelmora::diagram
