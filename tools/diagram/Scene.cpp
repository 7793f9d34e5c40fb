/*
 * Resolves a diagram into drawable parts and paints them. Build walks the elements, then the
 * buses, then the connections, turning names, voltages and canvas coordinates into figure
 * pointers, colours, widths and points shifted down by the title band; it then measures the legend
 * and the title to fix the picture's size. Paint draws the stored parts in layers and looks up no
 * figure or voltage again. ApplyGroups edits the loaded figures themselves, so it belongs between
 * loading the symbols and painting.
 */
#include "Scene.h"

#include "Painting.h"

#include "platform/qt/QtPainterTarget.h"
#include "symbols/Turn.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <string_view>

namespace pelmora::diagram {
namespace {

using namespace pelmora::figure;

constexpr int kTitleBand = 44;    // drawing units above the canvas for the title
constexpr int kLegendGap = 16;    // between the canvas and the legend
constexpr int kLegendWidth = 250; // at least; wider when a row needs it
constexpr int kTitleX = 12;
constexpr int kLabelSize = 12;
constexpr int kTitleSize = 22;
constexpr COLORREF kInk = 0x000000;

// The colours and widths of one build in the picture's style: the table's (each voltage asked
// of the document once), or black in print style with each level's dash pattern.
class StylePalette {
public:
    // The palette and the level lookup both keep a reference to doc, so it has to outlive this
    // object. The palette starts empty, so the missing voltages it gathers are those of one Build.
    StylePalette(CVoltDoc& doc, Style style) : m_doc(doc), m_palette(doc), m_style(style) {}

    // The colour a voltage is drawn in: the table's, or black in print style. The table is
    // asked either way, so that a missing voltage is reported the same.
    COLORREF Ink(const Voltage& v) {
        const COLORREF cr = Color(v);
        return m_style == Style::Print ? kInk : cr;
    }
    // The dash pattern of the voltage's level in print style; solid in colour.
    std::vector<int> Dashes(const Voltage& v) {
        return m_style == Style::Print ? LevelDashes(LevelOf(m_doc, v.fKv, v.bDc))
                                       : std::vector<int>();
    }
    // DC has one colour of its own and bypasses the table, so a DC voltage never lands among the
    // missing ones.
    COLORREF Color(const Voltage& v) {
        return v.bDc ? m_palette.DcColor() : m_palette.Color(v.fKv);
    }
    int Width(const Voltage& v) { return m_palette.Width(v.fKv); }
    std::vector<float> Missing() const { return m_palette.Missing(); }

private:
    CVoltDoc& m_doc;
    Palette m_palette;
    Style m_style;
};

// The first winding's voltage chooses the figure; further windings only add colours in Build. Null
// when the code maps to no plant type or the library finds nothing, which Build reports as an
// error.
CFigure* FindElementFigure(const Element& e) {
    const float fKv = e.windings.empty() ? 0.0f : e.windings[0].fKv;
    switch (e.by) {
    case FigureBy::Plant:
        return CFigure::FindFigure(WORD(e.nValue), fKv);
    case FigureBy::Code:
        if (std::optional<WORD> plant = PlantTypeOfCode(e.nValue))
            return CFigure::FindFigure(*plant, fKv);
        return nullptr;
    case FigureBy::Default:
        return CFigure::GetDefaultFigure(e.nValue, fKv);
    }
    return nullptr;
}

// Worded to stand before " at ... kV" in Build's error: code 45 gives "code 45, which no plant
// type reaches,", whose closing comma lets the sentence run on.
std::string FigureName(const Element& e) {
    switch (e.by) {
    case FigureBy::Plant:
        return "plant type " + std::to_string(e.nValue);
    case FigureBy::Code:
        return PlantTypeOfCode(e.nValue)
                   ? "code " + std::to_string(e.nValue)
                   : "code " + std::to_string(e.nValue) + ", which no plant type reaches,";
    case FigureBy::Default:
        return "the default figure (flag " + std::to_string(e.nValue) + ")";
    }
    return {};
}

} // namespace

// For example, 3 gives 2, 40 gives 11, 62 gives 9 and 70 gives 17, while 0, 8 to 39, 41 to 60 and
// 64 give nothing.
std::optional<WORD> PlantTypeOfCode(int nCode) {
    if (nCode >= 1 && nCode <= 7)
        return WORD(nCode - 1);
    if (nCode == 40)
        return WORD(11);
    // Tested before the range 65 to 552, which it overlaps: 500 to 552 stay as they are, so 510
    // gives 510 and not 457.
    if (nCode >= 500 && nCode <= 65535)
        return WORD(nCode);
    if (nCode >= 61 && nCode <= 63)
        return WORD(nCode - 53);
    if (nCode >= 65 && nCode <= 552)
        return WORD(nCode - 53);
    return std::nullopt;
}

// Works figure by figure. A record list is checked in full before its figure's data is touched, so
// a refused list leaves that figure as it was; figures handled earlier in the loop are already
// rewritten by then.
bool ApplyGroups(const Diagram& d, Error& error) {
    for (const Groups& g : d.groups) {
        const std::optional<WORD> plant = PlantTypeOfCode(g.nCode);
        CFigure* pFigure = plant ? CFigure::FindFigure(*plant, 0.0f) : nullptr;
        if (!pFigure) {
            error = {g.nLine, "no figure with code " + std::to_string(g.nCode) +
                                  " that a plant type reaches in the symbol file"};
            return false;
        }
        CDWordArray& data = *pFigure->GetData();
        std::vector<std::pair<int, int>> records; // first word, length
        for (int i = 0, n; (n = RecordLength(data, i)) > 0; i += n)
            records.emplace_back(i, n);
        // How often the groups name each record. A count of 0 would drop a part of the figure from
        // the new stream, and a count of 2 would put it in twice.
        std::vector<int> uses(records.size(), 0);
        for (const std::vector<int>& group : g.records)
            for (int r : group) {
                if (r >= int(records.size())) {
                    error = {g.nLine, "figure " + std::to_string(g.nCode) + " has " +
                                          std::to_string(records.size()) + " records; no record " +
                                          std::to_string(r)};
                    return false;
                }
                ++uses[size_t(r)];
            }
        for (size_t r = 0; r < uses.size(); ++r)
            if (uses[r] != 1) {
                error = {g.nLine, "record " + std::to_string(r) + " of figure " +
                                      std::to_string(g.nCode) + " is listed " +
                                      std::to_string(uses[r]) + " times; every record once"};
                return false;
            }
        // Built aside because data is still the source of the words copied; emptying it first
        // would lose them.
        CDWordArray stream;
        for (size_t i = 0; i < g.records.size(); ++i) {
            // Separators stand between groups, so three groups get two of them.
            if (i)
                stream.Add(DWORD(kNextColor));
            for (int r : g.records[i])
                for (int w = 0; w < records[size_t(r)].second; ++w)
                    stream.Add(data.GetAt(records[size_t(r)].first + w));
        }
        stream.Add(DWORD(kEnd));
        data.SetSize(0);
        for (int i = 0; i < stream.GetSize(); ++i)
            data.Add(stream.GetAt(i));
    }
    return true;
}

// Elements and buses come before the connections, whose ends look up the focus points and bus
// positions gathered here. A failure sets error and drops the partial scene. The scene stores
// plain CFigure pointers, so the loaded symbols must stay until the last Paint.
std::optional<Scene> Scene::Build(const Diagram& d, CVoltDoc& doc, Error& error, Style style) {
    Scene s;
    s.m_style = style;
    StylePalette palette(doc, style);
    const CPoint offset(0, kTitleBand);
    auto place = [&](Point p) { return CPoint(p.x + offset.x, p.y + offset.y); };

    std::map<std::string, std::vector<CPoint>> focus; // element -> its turned focus points
    std::map<std::string_view, const Bus*> buses;     // by name, for the connections' ends
    for (const Element& e : d.elements) {
        CFigure* pFigure = FindElementFigure(e);
        if (!pFigure) {
            error = {e.nLine, "element '" + e.id + "': the symbol file has no figure for " +
                                  FigureName(e) + " at " + Kv(e.windings[0].fKv) + " kV"};
            return std::nullopt;
        }
        Figure f{pFigure, place(e.at), {}, {}, e.nTurn, e.dAngle * std::numbers::pi / 180.0,
                 {},      {}};
        for (const Voltage& v : e.windings)
            f.colors.push_back(palette.Ink(v));
        // A non-zero nTurn wins over the free angle. Paint makes the same choice, which keeps the
        // focus points and the box in line with the figure as drawn.
        const double dAngle = e.nTurn ? TurnAngle(e.nTurn) : f.dAngle;
        std::vector<CPoint>& points = focus[e.id];
        for (int i = 0; i < pFigure->m_nFocus; ++i) {
            const CPoint& pt = pFigure->GetFocus(i);
            // Turned about the figure's own origin first, then moved into place; the other order
            // would swing the point about the picture's origin.
            const CPoint turned = TurnPoint(pt.x, pt.y, dAngle);
            points.emplace_back(turned.x + f.at.x, turned.y + f.at.y);
        }
        const CRect box = TurnRect(pFigure->GetFigureRect(), dAngle);
        f.box = CRect(box.left + f.at.x, box.top + f.at.y, box.right + f.at.x, box.bottom + f.at.y);
        f.label = Gbk(e.label);
        // A given labelAt is an offset from the element's place; otherwise the label starts 4
        // units right of the turned box, level with its top.
        f.labelAt = e.labelAt ? CPoint(f.at.x + e.labelAt->x, f.at.y + e.labelAt->y)
                              : CPoint(f.at.x + box.right + 4, f.at.y + box.top);
        s.m_figures.push_back(std::move(f));
    }
    for (const Bus& b : d.buses) {
        buses.emplace(b.id, &b);
        const int nWidth = palette.Width(b.kv);
        // A table width of 3 gives a stroke of 8. The empty pattern keeps the bus solid in either
        // style.
        s.m_buses.push_back(
            Polyline{{place(b.from), place(b.to)}, palette.Ink(b.kv), 2 * nWidth + 2, {}, b.kv});
        // The text's bottom sits nWidth + 4 above the bus's first point: 7 for a width of 3, where
        // the stroke of 8 reaches up 4 and leaves 3 free on a horizontal bus.
        if (!b.label.empty())
            s.m_labels.push_back(Label{CPoint(place(b.from).x, place(b.from).y - nWidth - 4),
                                       Gbk(b.label), kLabelSize, TA_LEFT | TA_BOTTOM, kInk});
    }
    for (const Connection& c : d.connections) {
        Polyline line{{}, palette.Ink(c.kv), palette.Width(c.kv), palette.Dashes(c.kv), c.kv};
        auto end = [&](const End& e) -> std::optional<CPoint> {
            switch (e.kind) {
            case End::Free:
                return place(e.pt);
            case End::Focus: {
                // An id that names no element gets an empty list here, so it fails the next check
                // with "has 0 focus point(s)".
                const std::vector<CPoint>& points = focus[e.id];
                if (e.nIndex >= int(points.size())) {
                    error = {c.nLine, "element '" + e.id + "' has " +
                                          std::to_string(points.size()) +
                                          " focus point(s); no point " + std::to_string(e.nIndex)};
                    return std::nullopt;
                }
                return points[size_t(e.nIndex)];
            }
            case End::OnBus: {
                const auto it = buses.find(e.id);
                if (it == buses.end()) {
                    error = {c.nLine, "no bus '" + e.id + "'"};
                    return std::nullopt;
                }
                const Bus& b = *it->second;
                // nIndex is a canvas coordinate along the bus, x on a horizontal one and y
                // otherwise. A bus may be written from either end, hence min and max: on a bus
                // from 300 to 100, 200 is accepted and 301 refused. The title band is added only
                // afterwards, by place.
                const bool bHorizontal = b.from.y == b.to.y;
                const int a = bHorizontal ? b.from.x : b.from.y, z = bHorizontal ? b.to.x : b.to.y;
                if (e.nIndex < std::min(a, z) || e.nIndex > std::max(a, z)) {
                    error = {c.nLine,
                             "point " + std::to_string(e.nIndex) + " is not on bus '" + e.id + "'"};
                    return std::nullopt;
                }
                return bHorizontal ? place(Point{e.nIndex, b.from.y})
                                   : place(Point{b.from.x, e.nIndex});
            }
            }
            return std::nullopt;
        };
        const std::optional<CPoint> from = end(c.from), to = end(c.to);
        if (!from || !to)
            return std::nullopt;
        line.points.push_back(*from);
        for (const Point& p : c.via)
            line.points.push_back(place(p));
        line.points.push_back(*to);
        s.m_lines.push_back(std::move(line));
    }
    for (const Text& t : d.texts) {
        const UINT nAlign = (t.nAlign < 0 ? TA_LEFT : t.nAlign > 0 ? TA_RIGHT : TA_CENTER) | TA_TOP;
        s.m_labels.push_back(Label{place(t.at), Gbk(t.text), t.nSize, nAlign, kInk});
    }
    s.m_title = Gbk(d.title);
    s.m_missing = palette.Missing();

    // The legend: every range of the table with its colour and width, from the highest
    // voltage down as the voltage colour dialog lists them (equal upper limits in the table's
    // order), then DC and default.
    std::vector<int> order(size_t(doc.m_voltages.GetSize()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return doc.m_voltages.GetVoltage(a)->m_fUpper > doc.m_voltages.GetVoltage(b)->m_fUpper;
    });
    for (int i : order) {
        const CVoltage* p = doc.m_voltages.GetVoltage(i);
        std::string text = p->m_fLower == p->m_fUpper
                               ? Kv(p->m_fUpper) + " kV"
                               : Kv(p->m_fLower) + " – " + Kv(p->m_fUpper) + " kV";
        text += "    线宽 " + std::to_string(p->m_nWidth);
        // The pattern goes by the range's index, not by its row: LevelOfRange settles equal upper
        // limits by the lower limit, this list by table order, so row and rank can differ.
        s.m_legend.push_back(LegendRow{Gbk(text), p->m_crColor, p->m_nWidth, PS_SOLID,
                                       LevelDashes(LevelOfRange(doc, i))});
    }
    // Width 0 leaves out the line sample in this row and the next.
    s.m_legend.push_back(
        LegendRow{Gbk("直流"), doc.GetDCColor(), 0, PS_SOLID, LevelDashes(Level{Level::Dc, 0})});
    s.m_legend.push_back(
        LegendRow{Gbk("其它电压 (默认)"), doc.m_crDefColor, 0, PS_SOLID, LevelDashes(Level{})});

    s.m_nLegendX = d.nWidth + kLegendGap;
    // Paint must pass this same heading to PaintLegend, or the box was measured for another text.
    s.m_nLegendWidth =
        LegendWidth(Gbk("电压颜色"), s.m_legend, s.m_style == Style::Print, kLegendWidth);
    // The title and the legend are drawn whole, however narrow the diagram.
    s.m_nWidth = std::max(s.m_nLegendX + s.m_nLegendWidth,
                          kTitleX + TextWidth(s.m_title, kTitleSize) + kTitleX);
    // Eight ranges make 10 rows: 40 + 220 + 12 = 272. A canvas 200 high then gives a picture of 44
    // + 272 = 316, and one 400 high gives 444.
    const int nLegendHeight = LegendHeight(s.m_legend.size()) + 12;
    s.m_nHeight = kTitleBand + std::max(d.nHeight, nLegendHeight);
    return s;
}

// A polyline of n points yields n - 1 pieces, buses first. The coordinates include the title band,
// and a bus carries its drawn width rather than the table's.
std::vector<Scene::Segment> Scene::Segments() const {
    std::vector<Segment> segments;
    for (const std::vector<Polyline>* pLines : {&m_buses, &m_lines})
        for (const Polyline& line : *pLines)
            for (size_t i = 1; i < line.points.size(); ++i)
                segments.push_back(
                    Segment{line.points[i - 1], line.points[i], line.nWidth, line.kv});
    return segments;
}

std::vector<CRect> Scene::ElementBoxes() const {
    std::vector<CRect> boxes;
    for (const Figure& f : m_figures)
        boxes.push_back(f.box);
    return boxes;
}

// The order decides what covers what: connections, then buses over them, then figures with their
// labels, then the other texts.
void Scene::Paint(CDC& dc, QtPainterTarget& target) const {
    const QString family = target.Font().family();
    for (const std::vector<Polyline>* lines : {&m_lines, &m_buses})
        for (const Polyline& l : *lines)
            StrokeDashed(dc, l.points, l.dashes, l.nWidth, l.cr);
    for (const Figure& f : m_figures) {
        // Draw is given a writable colour array, which a const scene cannot lend, so it works on
        // copies.
        CPoint at = f.at;
        std::vector<COLORREF> colors = f.colors;
        // The last argument's type picks the overload: an int for nTurn, a double for radians.
        if (f.nTurn)
            f.pFigure->Draw(&dc, at, colors.data(), int(colors.size()), f.nTurn);
        else
            f.pFigure->Draw(&dc, at, colors.data(), int(colors.size()), f.dAngle);
        if (!f.label.IsEmpty())
            DrawText(dc, target, family, f.labelAt.x, f.labelAt.y, f.label, kLabelSize,
                     TA_LEFT | TA_TOP, kInk);
    }
    for (const Label& l : m_labels)
        DrawText(dc, target, family, l.at.x, l.at.y, l.text, l.nSize, l.nAlign, l.cr);

    if (!m_title.IsEmpty())
        DrawText(dc, target, family, kTitleX, 10, m_title, kTitleSize, TA_LEFT | TA_TOP, kInk);

    PaintLegend(dc, target, family, m_nLegendX, kTitleBand, m_nLegendWidth, Gbk("电压颜色"),
                m_legend, m_style == Style::Print);
}

} // namespace pelmora::diagram
