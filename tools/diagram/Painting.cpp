#include "Painting.h"

#include "PrintStyle.h"

#include "platform/CLocale.h"
#include "platform/Gbk.h"
#include "platform/qt/QtPainterTarget.h"

#include <algorithm>
#include <cstdio>

namespace pelmora::diagram {
namespace {

constexpr int kLabelSize = 12;
constexpr COLORREF kInk = 0x000000;
constexpr COLORREF kGrey = 0x606060;

} // namespace

CString Gbk(const std::string& utf8) {
    return CString(Utf8ToGbk(utf8).value_or(std::string()));
}

std::string Kv(float f) {
    CLocaleScope cLocale;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(f));
    return buf;
}

Tools::Tools(CDC& dc, COLORREF crPen, int nWidth, std::optional<COLORREF> crFill, int nPenStyle)
    : m_dc(dc), m_pen(nPenStyle, nWidth, crPen) {
    m_pOldPen = dc.SelectObject(&m_pen);
    if (crFill && m_brush.CreateSolidBrush(*crFill))
        m_pOldBrush = dc.SelectObject(&m_brush);
    else
        m_pOldStock = dc.SelectStockObject(NULL_BRUSH);
}

Tools::~Tools() {
    if (m_pOldPen)
        m_dc.SelectObject(m_pOldPen);
    if (m_pOldBrush)
        m_dc.SelectObject(m_pOldBrush);
    else if (m_pOldStock)
        m_dc.SelectObject(static_cast<CBrush*>(m_pOldStock));
}

void DrawText(CDC& dc, QtPainterTarget& target, const QString& family, int x, int y,
              const CString& text, int nSize, UINT nAlign, COLORREF cr) {
    target.SetFont(family, nSize);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(cr);
    dc.SetTextAlign(nAlign);
    dc.TextOut(x, y, text);
}

COLORREF Palette::Color(float fKv) {
    auto it = m_colors.find(fKv);
    if (it != m_colors.end())
        return it->second;
    if (!m_doc.m_voltages.FindVoltage(fKv))
        m_missing.push_back(fKv);
    return m_colors[fKv] = m_doc.GetVoltageColor(fKv);
}

void PaintLegend(CDC& dc, QtPainterTarget& target, const QString& family, int x, int y, int nWidth,
                 const CString& heading, const std::vector<LegendRow>& rows, bool bPatterns) {
    {
        Tools frame(dc, kGrey, 1, std::nullopt);
        dc.Rectangle(x, y, x + nWidth - 8, y + LegendHeight(rows.size()));
    }
    DrawText(dc, target, family, x + 10, y + 10, heading, 14, TA_LEFT | TA_TOP, kInk);
    for (size_t i = 0; i < rows.size(); ++i) {
        const LegendRow& r = rows[i];
        const int ry = y + 40 + kLegendRow * int(i);
        if (bPatterns) {
            // The level's pattern, in place of the swatch, long enough to show it whole.
            StrokeDashed(dc, {CPoint(x + 10, ry + 7), CPoint(x + 90, ry + 7)}, r.dashes,
                         std::max(r.nWidth, 1), kInk);
        } else {
            {
                Tools swatch(dc, kInk, 1, r.cr);
                dc.Rectangle(x + 10, ry, x + 30, ry + 14);
            }
            if (r.nWidth > 0) {
                Tools sample(dc, r.cr, r.nWidth, std::nullopt, r.nPenStyle);
                dc.MoveTo(x + 38, ry + 7);
                dc.LineTo(x + 70, ry + 7);
            }
        }
        DrawText(dc, target, family, x + (bPatterns ? 100 : 80), ry, r.text, kLabelSize,
                 TA_LEFT | TA_TOP, kInk);
    }
}

} // namespace pelmora::diagram
