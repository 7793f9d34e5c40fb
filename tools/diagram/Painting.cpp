#include "Painting.h"

#include "PrintStyle.h"

#include "platform/CLocale.h"
#include "platform/Gbk.h"
#include "platform/qt/PictureWriter.h"
#include "platform/qt/QtPainterTarget.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace pelmora::diagram {
namespace {

constexpr int kLabelSize = 12;
constexpr int kHeadingSize = 14;
constexpr COLORREF kInk = 0x000000;
constexpr COLORREF kGrey = 0x606060;

// Where a legend's parts stand in its box: the heading, and a row's text after its swatch and
// line sample or after its pattern; the frame ends kFrameInset short of the box's width.
constexpr int kHeadingX = 10;
constexpr int kRowTextX = 80;
constexpr int kPatternTextX = 100;
constexpr int kFrameInset = 8;
constexpr int kTextPadding = 10; // between a text's end and the frame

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

int TextWidth(const CString& text, int nSize) {
    // Measured as painted, so the same Qt application that painting starts is started here.
    // Only where the process holds an application without fonts is every byte taken as wide as
    // the font is high, more than any glyph of a label's takes.
    if (!EnsureGuiApplication())
        return nSize * text.GetLength();
    // The font is the one a fresh target draws with, at the size asked.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    QtPainterTarget target(&painter);
    target.SetFont(target.Font().family(), nSize);
    return QFontMetrics(target.Font())
        .horizontalAdvance(QString::fromStdString(GbkToUtf8Lossy(text.Str())));
}

int LegendWidth(const CString& heading, const std::vector<LegendRow>& rows, bool bPatterns,
                int nMinimum) {
    int nWidth = std::max(nMinimum, kHeadingX + TextWidth(heading, kHeadingSize) + kTextPadding +
                                        kFrameInset);
    const int nTextX = bPatterns ? kPatternTextX : kRowTextX;
    for (const LegendRow& r : rows)
        nWidth =
            std::max(nWidth, nTextX + TextWidth(r.text, kLabelSize) + kTextPadding + kFrameInset);
    return nWidth;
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
        dc.Rectangle(x, y, x + nWidth - kFrameInset, y + LegendHeight(rows.size()));
    }
    DrawText(dc, target, family, x + kHeadingX, y + 10, heading, kHeadingSize, TA_LEFT | TA_TOP,
             kInk);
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
        DrawText(dc, target, family, x + (bPatterns ? kPatternTextX : kRowTextX), ry, r.text,
                 kLabelSize, TA_LEFT | TA_TOP, kInk);
    }
}

} // namespace pelmora::diagram
