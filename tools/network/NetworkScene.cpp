#include "Network.h"

#include "Scene.h"

#include "platform/qt/QtPainterTarget.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>

namespace pelmora::network {
namespace {

using diagram::Gbk;
using diagram::Kv;
using diagram::LegendRow;
using diagram::Tools;

constexpr int kTitleBand = 44; // drawing units above the canvas for the title
constexpr int kMargin = 60;    // around the buses, for their figures and labels
constexpr int kLegendGap = 16;
constexpr int kLegendWidth = 270; // at least; wider when a row needs it
constexpr int kTitleX = 12;
constexpr int kBarLength = 60;
constexpr int kFigureReach = 34; // how far a bus's figures reach above and below its bar
constexpr int kParallelGap = 6;  // between parallel lines
constexpr int kLabelSize = 11;
constexpr int kLabelCharWidth = 7; // an upper bound of the label font's advance
constexpr int kTitleSize = 22;
constexpr COLORREF kInk = 0x000000;
// Print style's out-of-service branches: even dashes, unlike every level's pattern.
const std::vector<int> kOutOfService = {3, 3};

// A figure-local point turned as the library's rotation turns it (half away from zero).
CPoint Turn(int x, int y, double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double X = x * c - y * s, Y = x * s + y * c;
    auto round = [](double d) { return LONG(d >= 0 ? d + 0.5 : d - 0.5); };
    return CPoint(round(X), round(Y));
}

// The angle that turns an upright figure (first focus point on top) along a -> b.
double AlongAngle(CPoint a, CPoint b) {
    return std::atan2(-double(b.x - a.x), double(b.y - a.y));
}

// Rectangles that labels and bars take, in a grid of cells, so that a label is placed only
// where nothing is yet.
class Occupancy {
public:
    bool Free(const CRect& rc) const {
        bool bFree = true;
        Visit(rc, [&](const std::vector<CRect>& cell) {
            for (const CRect& r : cell)
                if (r.left < rc.right && rc.left < r.right && r.top < rc.bottom &&
                    rc.top < r.bottom)
                    bFree = false;
        });
        return bFree;
    }
    void Take(const CRect& rc) {
        for (int cy = Cell(rc.top); cy <= Cell(rc.bottom); ++cy)
            for (int cx = Cell(rc.left); cx <= Cell(rc.right); ++cx)
                m_cells[Key(cx, cy)].push_back(rc);
    }

private:
    static constexpr int kCell = 64;
    static int Cell(LONG v) { return int(std::floor(double(v) / kCell)); }
    static long long Key(int cx, int cy) { return (long long)cx << 32 ^ (unsigned)cy; }
    template <class F> void Visit(const CRect& rc, F&& f) const {
        for (int cy = Cell(rc.top); cy <= Cell(rc.bottom); ++cy)
            for (int cx = Cell(rc.left); cx <= Cell(rc.right); ++cx) {
                const auto it = m_cells.find(Key(cx, cy));
                if (it != m_cells.end())
                    f(it->second);
            }
    }
    std::unordered_map<long long, std::vector<CRect>> m_cells;
};

// Where a branch leaves a bar on its way to the point `to`: on the bar, toward that point.
CPoint BarEnd(CPoint bus, CPoint to) {
    const double dx = double(to.x - bus.x), dy = double(to.y - bus.y);
    const double len = std::hypot(dx, dy);
    const int off = len > 0 ? int(std::lround(dx / len * (kBarLength / 2 - 6))) : 0;
    return CPoint(bus.x + off, bus.y);
}

// The bus's name, else its number.
std::string BusLabel(const Bus& b) {
    const std::string name = BusName(b);
    return name.empty() ? std::to_string(b.nNumber) : name;
}

} // namespace

std::string BusName(const Bus& b) {
    std::string name;
    for (char ch : b.name)
        if (ch != ' ' && ch != '\t')
            name += ch;
        else if (!name.empty() && name.back() != ' ')
            name += ' ';
    if (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

bool SplitTransformerWindings() {
    CFigure* pFigure = CFigure::FindFigure(kTransformerPlant, 0.0f);
    if (!pFigure)
        return false;
    CDWordArray& data = *pFigure->GetData();
    // The records as the walk of every Draw measures them; a separator already there means
    // groups are set.
    int nRecords = 0;
    for (int i = 0, n; (n = figure::RecordLength(data, i)) > 0; i += n) {
        if (LONG(data.GetAt(i)) == figure::kNextColor)
            return true;
        ++nRecords;
    }
    if (nRecords < 2)
        return true;
    diagram::Diagram d;
    diagram::Groups g;
    g.nCode = 40; // the code that plant type 11 reaches
    g.records.resize(2);
    for (int r = 0; r < nRecords; ++r)
        g.records[r < (nRecords + 1) / 2 ? 0 : 1].push_back(r);
    d.groups.push_back(std::move(g));
    diagram::Error error;
    return diagram::ApplyGroups(d, error);
}

NetworkScene NetworkScene::Build(const Case& c, const std::vector<Point>& at, CVoltDoc& doc,
                                 Labels labels, diagram::Style drawStyle) {
    NetworkScene s;
    s.m_style = drawStyle;
    const bool bPrint = drawStyle == diagram::Style::Print;
    diagram::Palette palette(doc);
    // A bus's level's pattern (none in colour); a bus without a base voltage has the
    // uncovered one.
    auto levelDashes = [&](float fKv) {
        return diagram::LevelDashes(fKv > 0 ? diagram::LevelOf(doc, fKv, false) : diagram::Level{});
    };
    auto dashesOf = [&](float fKv, bool bInService) {
        if (!bPrint)
            return std::vector<int>();
        return bInService ? levelDashes(fKv) : kOutOfService;
    };

    // The levels, highest first; each is asked of the document once, in that order. A bus
    // without a base voltage is missing data, not a level to ask about.
    std::map<float, size_t, std::greater<>> counts;
    for (const Bus& b : c.buses)
        ++counts[b.fBaseKv];
    const COLORREF crNone = doc.IsColorVolt() ? doc.m_crDefColor : 0;
    std::map<float, std::pair<COLORREF, int>> style;
    for (const auto& [fKv, n] : counts) {
        const COLORREF cr = fKv > 0 ? palette.Color(fKv) : crNone;
        const int nWidth = fKv > 0 ? palette.Width(fKv) : 1;
        // The table is asked in either style, so that a missing voltage is reported the same.
        style[fKv] = {bPrint ? kInk : cr, nWidth};
        s.m_levels.push_back(Level{fKv, cr, nWidth, n});
    }
    s.m_missing = palette.Missing();

    // The canvas: the positions moved into the margins under the title band.
    int nMaxX = 0, nMaxY = 0;
    for (const Point& p : at) {
        nMaxX = std::max(nMaxX, p.x);
        nMaxY = std::max(nMaxY, p.y);
    }
    int nMinX = nMaxX, nMinY = nMaxY;
    for (const Point& p : at) {
        nMinX = std::min(nMinX, p.x);
        nMinY = std::min(nMinY, p.y);
    }
    const int ox = kMargin + kBarLength / 2 - nMinX, oy = kTitleBand + kMargin - nMinY;
    for (const Point& p : at)
        s.m_busAt.emplace_back(p.x + ox, p.y + oy);

    Occupancy taken;
    for (size_t i = 0; i < c.buses.size(); ++i) {
        const CPoint p = s.m_busAt[i];
        const auto [cr, nWidth] = style[c.buses[i].fBaseKv];
        const bool bNone = c.buses[i].fBaseKv == 0;
        s.m_bars.push_back(Bar{i, CPoint(p.x - kBarLength / 2, p.y),
                               CPoint(p.x + kBarLength / 2, p.y), cr, bNone ? 1 : 2 * nWidth + 2,
                               bNone});
        taken.Take(CRect(p.x - kBarLength / 2 - 2, p.y - kFigureReach, p.x + kBarLength / 2 + 2,
                         p.y + kFigureReach));
    }

    // Branches: parallel ones (the same two buses) side by side; transformers apart.
    std::map<std::pair<size_t, size_t>, std::vector<size_t>> lines, transformers;
    for (size_t k = 0; k < c.branches.size(); ++k) {
        const Branch& b = c.branches[k];
        const auto key = std::minmax(b.iFrom, b.iTo);
        (c.IsTransformer(b) ? transformers : lines)[{key.first, key.second}].push_back(k);
    }
    for (const auto& [key, group] : lines) {
        for (size_t j = 0; j < group.size(); ++j) {
            const Branch& b = c.branches[group[j]];
            const CPoint pa = s.m_busAt[b.iFrom], pb = s.m_busAt[b.iTo];
            const CPoint a = BarEnd(pa, pb), z = BarEnd(pb, pa);
            const auto [cr, nWidth] = style[c.buses[b.iFrom].fBaseKv];
            Connection line{group[j],
                            {a},
                            cr,
                            b.bInService ? nWidth : 1,
                            !b.bInService,
                            dashesOf(c.buses[b.iFrom].fBaseKv, b.bInService)};
            if (group.size() > 1) {
                // Ordered from the lower bus index, so that the offsets do not depend on
                // which end the file names first.
                const CPoint lo = s.m_busAt[key.first], hi = s.m_busAt[key.second];
                const double dx = hi.x - lo.x, dy = hi.y - lo.y, len = std::hypot(dx, dy);
                if (len > 0) {
                    const double off = (double(j) - double(group.size() - 1) / 2) * kParallelGap;
                    const double nx = -dy / len * off, ny = dx / len * off;
                    const double d = std::min(18.0, len / 4);
                    const double ux = (z.x - a.x) / len * d, uy = (z.y - a.y) / len * d;
                    line.points.emplace_back(LONG(std::lround(a.x + ux + nx)),
                                             LONG(std::lround(a.y + uy + ny)));
                    line.points.emplace_back(LONG(std::lround(z.x - ux + nx)),
                                             LONG(std::lround(z.y - uy + ny)));
                }
            }
            line.points.push_back(z);
            s.m_connections.push_back(std::move(line));
        }
    }
    CFigure* pTransformer = CFigure::FindFigure(kTransformerPlant, 0.0f);
    for (const auto& [key, group] : transformers) {
        for (size_t j = 0; j < group.size(); ++j) {
            const Branch& b = c.branches[group[j]];
            const CPoint pa = s.m_busAt[b.iFrom], pb = s.m_busAt[b.iTo];
            const CPoint a = BarEnd(pa, pb), z = BarEnd(pb, pa);
            const auto [crA, nWidthA] = style[c.buses[b.iFrom].fBaseKv];
            const auto [crB, nWidthB] = style[c.buses[b.iTo].fBaseKv];
            const int wa = b.bInService ? nWidthA : 1, wb = b.bInService ? nWidthB : 1;
            const std::vector<int> da = dashesOf(c.buses[b.iFrom].fBaseKv, b.bInService);
            const std::vector<int> db = dashesOf(c.buses[b.iTo].fBaseKv, b.bInService);
            if (!pTransformer || pTransformer->m_nFocus < 2) {
                s.m_connections.push_back(Connection{group[j], {a, z}, crA, wa, !b.bInService, da});
                continue;
            }
            // Parallel transformers stand side by side across the branch.
            const double dx = z.x - a.x, dy = z.y - a.y, len = std::max(1.0, std::hypot(dx, dy));
            const double off = (double(j) - double(group.size() - 1) / 2) * 44;
            const CPoint mid(LONG(std::lround((a.x + z.x) / 2.0 - dy / len * off)),
                             LONG(std::lround((a.y + z.y) / 2.0 + dx / len * off)));
            Placed f{Kind::Transformer, group[j], pTransformer, mid, {crA, crB},
                     AlongAngle(a, z),  {}};
            for (int i = 0; i < pTransformer->m_nFocus; ++i) {
                const CPoint& pt = pTransformer->GetFocus(i);
                const CPoint t = Turn(pt.x, pt.y, f.dAngle);
                f.focus.emplace_back(mid.x + t.x, mid.y + t.y);
            }
            s.m_connections.push_back(
                Connection{group[j], {a, f.focus[0]}, crA, wa, !b.bInService, da});
            s.m_connections.push_back(
                Connection{group[j], {f.focus[1], z}, crB, wb, !b.bInService, db});
            s.m_figures.push_back(std::move(f));
        }
    }
    if (!transformers.empty() && !pTransformer)
        s.m_notes.push_back("the symbol file has no two-winding transformer figure (plant type "
                            "11); transformers are drawn as plain connections");

    // Generators and loads hang below the bar, shunts stand above it turned over; the first
    // focus point of each lands on the bar.
    std::vector<bool> generating(c.buses.size(), false);
    for (const Generator& g : c.generators)
        generating[g.iBus] = true;
    auto place = [&](Kind kind, WORD wPlant, size_t iBus, int dx, bool bAbove) {
        CFigure* pFigure = CFigure::FindFigure(wPlant, 0.0f);
        if (!pFigure || pFigure->m_nFocus < 1) {
            const std::string note = "the symbol file has no figure for plant type " +
                                     std::to_string(wPlant) + "; those are left out";
            if (std::find(s.m_notes.begin(), s.m_notes.end(), note) == s.m_notes.end())
                s.m_notes.push_back(note);
            return;
        }
        const CPoint bar = s.m_busAt[iBus];
        const double dAngle = bAbove ? std::numbers::pi : 0.0;
        const CPoint& f0 = pFigure->GetFocus(0);
        const CPoint t = Turn(f0.x, f0.y, dAngle);
        const CPoint fig(bar.x + dx - t.x, bar.y - t.y);
        Placed p{kind, iBus, pFigure, fig, {s.m_bars[iBus].cr}, dAngle, {}};
        for (int i = 0; i < pFigure->m_nFocus; ++i) {
            const CPoint& pt = pFigure->GetFocus(i);
            const CPoint u = Turn(pt.x, pt.y, dAngle);
            p.focus.emplace_back(fig.x + u.x, fig.y + u.y);
        }
        s.m_figures.push_back(std::move(p));
    };
    for (size_t i = 0; i < c.buses.size(); ++i) {
        const Bus& b = c.buses[i];
        if (generating[i])
            place(Kind::Generator, kGeneratorPlant, i, -kBarLength / 2 + 10, false);
        if (b.HasLoad())
            place(Kind::Load, kLoadPlant, i, kBarLength / 2 - 10, false);
        if (b.dBs > 0)
            place(Kind::Capacitor, kCapacitorPlant, i, kBarLength / 2 - 10, true);
        else if (b.dBs < 0)
            place(Kind::Reactor, kReactorPlant, i, kBarLength / 2 - 10, true);
    }

    // Labels, highest voltage first: right of the bar, else left of it, else above it; in
    // auto, none where each of those would cover a bar, a bus's figures or another label.
    if (labels != Labels::None) {
        std::vector<size_t> order(c.buses.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return c.buses[a].fBaseKv > c.buses[b].fBaseKv;
        });
        for (size_t i : order) {
            CString text = Gbk(BusLabel(c.buses[i]));
            if (text.IsEmpty())
                text = CString(std::to_string(c.buses[i].nNumber).c_str());
            const int w = kLabelCharWidth * text.GetLength(), h = kLabelSize + 3;
            const CPoint p = s.m_busAt[i];
            const Label candidates[] = {
                {CPoint(p.x + kBarLength / 2 + 8, p.y - h / 2), text, TA_LEFT | TA_TOP},
                {CPoint(p.x - kBarLength / 2 - 8, p.y - h / 2), text, TA_RIGHT | TA_TOP},
                {CPoint(p.x - w / 2, p.y - kFigureReach - h), text, TA_LEFT | TA_TOP},
            };
            const CRect boxes[] = {
                CRect(p.x + kBarLength / 2 + 7, p.y - h / 2, p.x + kBarLength / 2 + 9 + w,
                      p.y + h - h / 2),
                CRect(p.x - kBarLength / 2 - 9 - w, p.y - h / 2, p.x - kBarLength / 2 - 7,
                      p.y + h - h / 2),
                CRect(p.x - w / 2 - 1, p.y - kFigureReach - h, p.x + w / 2 + 1, p.y - kFigureReach),
            };
            for (int k = 0; k < 3; ++k) {
                // A box of its own bar's band is no obstacle to the label of that bar.
                if (labels == Labels::All || taken.Free(boxes[k])) {
                    s.m_labels.push_back(candidates[k]);
                    taken.Take(boxes[k]);
                    break;
                }
            }
        }
    }

    // Title and legend.
    std::string title = c.name;
    if (!c.title.empty())
        title += (title.empty() ? "" : ": ") + c.title;
    s.m_title = Gbk(title);
    for (const Level& l : s.m_levels) {
        const std::string count = "母线 " + std::to_string(l.nBuses);
        // A level no range covers is in the default colour, and says so. One the user gave a
        // range when asked about it is in that range's colour.
        const bool bDefault = !doc.m_voltages.FindVoltage(l.fKv);
        if (l.fKv > 0)
            s.m_legend.push_back(
                LegendRow{Gbk(Kv(l.fKv) + " kV    线宽 " + std::to_string(l.nWidth) + "    " +
                              count + (bDefault ? "    (默认)" : "")),
                          l.cr, l.nWidth, PS_SOLID, levelDashes(l.fKv)});
        else
            s.m_legend.push_back(
                LegendRow{Gbk("未给基准电压    " + count), l.cr, 1, PS_DOT, levelDashes(0)});
    }
    size_t nOut = 0;
    for (const Branch& b : c.branches)
        nOut += !b.bInService;
    if (nOut)
        s.m_legend.push_back(
            LegendRow{Gbk("停运支路    " + std::to_string(nOut)), kInk, 1, PS_DASH, kOutOfService});

    s.m_nLegendX = nMaxX + ox + kBarLength / 2 + kMargin + kLegendGap;
    s.m_nLegendWidth = diagram::LegendWidth(Gbk("电压等级"), s.m_legend,
                                            drawStyle == diagram::Style::Print, kLegendWidth);
    // The title and the legend are drawn whole, however narrow the network.
    s.m_nWidth = std::max(s.m_nLegendX + s.m_nLegendWidth,
                          kTitleX + diagram::TextWidth(s.m_title, kTitleSize) + kTitleX);
    s.m_nHeight =
        std::max(nMaxY + oy + kMargin, kTitleBand + diagram::LegendHeight(s.m_legend.size()) + 12);
    return s;
}

std::optional<size_t> NetworkScene::BusAt(CPoint pt, int nSlack) const {
    std::optional<size_t> nearest;
    double best = 0;
    for (const Bar& b : m_bars) {
        const double dx = pt.x < b.from.x ? b.from.x - pt.x : pt.x > b.to.x ? pt.x - b.to.x : 0;
        const double dy = std::max(0.0, std::abs(double(pt.y - b.from.y)) - b.nWidth / 2.0);
        const double d = std::hypot(dx, dy);
        if (d <= nSlack && (!nearest || d < best)) {
            nearest = b.iBus;
            best = d;
        }
    }
    return nearest;
}

void NetworkScene::Paint(CDC& dc, QtPainterTarget& target) const {
    const QString family = target.Font().family();
    const bool bPrint = m_style == diagram::Style::Print;
    // The gaps of dashed branches and of the dotted boxes of buses without a base voltage stay
    // unpainted: they do not punch holes of background into the lines they cross, the picture
    // does not depend on the mode a context comes with, and an antialiased dash costs a third
    // of one whose gaps are painted too.
    dc.SetBkMode(TRANSPARENT);
    for (const Connection& l : m_connections) {
        // Print style cuts every line into its pattern, the same strokes in every format.
        if (bPrint) {
            diagram::StrokeDashed(dc, l.points, l.dashes, l.nWidth, l.cr);
            continue;
        }
        Tools tools(dc, l.cr, l.nWidth, std::nullopt, l.bDashed ? PS_DASH : PS_SOLID);
        dc.MoveTo(l.points[0]);
        for (size_t i = 1; i < l.points.size(); ++i)
            dc.LineTo(l.points[i]);
    }
    for (const Bar& b : m_bars) {
        if (b.bNoVoltage && bPrint) {
            const std::vector<CPoint> outline = {
                CPoint(b.from.x, b.from.y - 3), CPoint(b.to.x, b.from.y - 3),
                CPoint(b.to.x, b.from.y + 3), CPoint(b.from.x, b.from.y + 3),
                CPoint(b.from.x, b.from.y - 3)};
            diagram::StrokeDashed(dc, outline, diagram::LevelDashes(diagram::Level{}), 1, b.cr);
            continue;
        }
        if (b.bNoVoltage) {
            Tools tools(dc, b.cr, 1, std::nullopt, PS_DOT);
            dc.Rectangle(b.from.x, b.from.y - 3, b.to.x + 1, b.from.y + 4);
            continue;
        }
        Tools tools(dc, b.cr, b.nWidth, std::nullopt);
        dc.MoveTo(b.from);
        dc.LineTo(b.to.x + 1, b.to.y);
    }
    for (const Placed& f : m_figures) {
        CPoint at = f.at;
        std::vector<COLORREF> colors = f.colors;
        f.pFigure->Draw(&dc, at, colors.data(), int(colors.size()), f.dAngle);
    }
    for (const Label& l : m_labels)
        diagram::DrawText(dc, target, family, l.at.x, l.at.y, l.text, kLabelSize, l.nAlign, kInk);
    if (!m_title.IsEmpty())
        diagram::DrawText(dc, target, family, kTitleX, 10, m_title, kTitleSize, TA_LEFT | TA_TOP,
                          kInk);
    diagram::PaintLegend(dc, target, family, m_nLegendX, kTitleBand, m_nLegendWidth,
                         Gbk("电压等级"), m_legend, bPrint);
}

} // namespace pelmora::network
