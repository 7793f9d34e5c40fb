// What a host's painting of a diagram or a network needs around the library's calls: texts in
// GBK, kV written with a decimal point, the pen and brush of one drawing step, the voltage
// colours of one build with the voltages no range covers, and the legend box, in colour or in
// the print style's patterns.
#pragma once

#include <pelmora/Pelmora.h>

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {
class QtPainterTarget;
}

namespace pelmora::diagram {

// A UTF-8 text as the library's GBK string; empty when GBK cannot hold it.
CString Gbk(const std::string& utf8);

// A kV value with a decimal point, whatever locale the host process has set.
std::string Kv(float f);

// The pen and the brush of one drawing step, selected back when it ends.
class Tools {
public:
    Tools(CDC& dc, COLORREF crPen, int nWidth, std::optional<COLORREF> crFill,
          int nPenStyle = PS_SOLID);
    ~Tools();
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

private:
    CDC& m_dc;
    CPen m_pen;
    CBrush m_brush;
    CPen* m_pOldPen = nullptr;
    CBrush* m_pOldBrush = nullptr;
    CGdiObject* m_pOldStock = nullptr;
};

void DrawText(CDC& dc, QtPainterTarget& target, const QString& family, int x, int y,
              const CString& text, int nSize, UINT nAlign, COLORREF cr);

// The voltage colours and widths of one build: each voltage is asked of the document once,
// and a voltage no range covers goes through the document's question once.
class Palette {
public:
    explicit Palette(CVoltDoc& doc) : m_doc(doc) {}

    COLORREF Color(float fKv);
    COLORREF DcColor() { return m_doc.GetDCColor(); }
    int Width(float fKv) { return m_doc.GetVoltageWidth(fKv); }
    // The voltages no range covered, in the order they were first asked.
    const std::vector<float>& Missing() const { return m_missing; }

private:
    CVoltDoc& m_doc;
    std::map<float, COLORREF> m_colors;
    std::vector<float> m_missing;
};

// One row of a legend: a colour swatch, a line sample when nWidth > 0, and a text; in a
// legend of patterns, the row's dash pattern in black instead of swatch and sample.
struct LegendRow {
    CString text;
    COLORREF cr;
    int nWidth;
    int nPenStyle = PS_SOLID;
    std::vector<int> dashes; // empty: solid
};

constexpr int kLegendRow = 22;

// The legend box's height for its rows.
inline int LegendHeight(size_t nRows) {
    return 40 + kLegendRow * int(nRows);
}

// The width in drawing units of a text drawn at nSize pixels in the font a target draws with
// unless told otherwise.
int TextWidth(const CString& text, int nSize);

// The width of a legend box that holds its heading and every row whole, and never less than
// nMinimum: rows that a level's note makes long widen the box rather than run out of it.
int LegendWidth(const CString& heading, const std::vector<LegendRow>& rows, bool bPatterns,
                int nMinimum);

// A framed legend of nWidth at (x, y): the heading, then the rows; with bPatterns, each row's
// dash pattern (for print style) rather than its colour.
void PaintLegend(CDC& dc, QtPainterTarget& target, const QString& family, int x, int y, int nWidth,
                 const CString& heading, const std::vector<LegendRow>& rows,
                 bool bPatterns = false);

} // namespace pelmora::diagram
