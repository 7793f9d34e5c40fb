// A case painted as a host paints it: each bus a short bus bar in its base voltage's colour
// and width, each line a straight connection at its voltage (parallel ones side by side,
// those out of service dashed), each transformer the two-winding figure turned along its
// branch with each winding in its side's colour, generators, loads and shunts with their
// figures at their bus, labels where there is room, a title and a legend of the levels.
#pragma once

#include "Case.h"
#include "Layout.h"
#include "Painting.h"
#include "PrintStyle.h"

#include <pelmora/Pelmora.h>

#include <optional>
#include <string>
#include <vector>

namespace pelmora {
class QtPainterTarget;
}

namespace pelmora::network {

enum class Labels { Auto, All, None };

// The plant types a network's figures are found by.
constexpr WORD kTransformerPlant = 11; // two-winding transformer
constexpr WORD kGeneratorPlant = 8;
constexpr WORD kLoadPlant = 10;
constexpr WORD kCapacitorPlant = 12; // a shunt that gives reactive power (Bs > 0)
constexpr WORD kReactorPlant = 25;   // a shunt that takes it (Bs < 0)

// A bus's name with its blanks closed up (files pad names to a width); empty when it has none.
std::string BusName(const Bus& b);

// Gives the transformer figure two colour groups when its stream has none, its records split
// in two halves, the first winding's first: a host does this once after each load of the
// symbol file. False when the symbol file has no transformer figure.
bool SplitTransformerWindings();

class NetworkScene {
public:
    struct Bar {
        size_t iBus;
        CPoint from, to; // the bar's ends, from left to right
        COLORREF cr;
        int nWidth;      // the pen's width
        bool bNoVoltage; // the file gives no base voltage: drawn dotted in the default colour
    };
    struct Connection {
        size_t iBranch;
        std::vector<CPoint> points;
        COLORREF cr;
        int nWidth;
        bool bDashed;            // out of service
        std::vector<int> dashes; // print style: the level's pattern, cut by StrokeDashed
    };
    enum class Kind { Transformer, Generator, Load, Capacitor, Reactor };
    struct Placed {
        Kind kind;
        size_t iOwner; // the branch of a transformer, the bus of the others
        CFigure* pFigure;
        CPoint at;
        std::vector<COLORREF> colors;
        double dAngle;             // radians
        std::vector<CPoint> focus; // the figure's focus points where they are drawn
    };
    struct Level {
        float fKv; // 0: no base voltage given
        COLORREF cr;
        int nWidth;
        size_t nBuses;
    };

    // Resolves the case at the positions given (one per bus) against the loaded symbols and
    // the document. Each base voltage is asked of the document once, highest first; a voltage
    // no range covers goes through the document's question (the UI backend answers it) and
    // is listed in MissingVoltages. In print style everything is black on white: lines in
    // their level's dash pattern (a bus without a base voltage in the uncovered one), bus
    // bars solid, out-of-service branches in a pattern of their own, a legend of patterns.
    static NetworkScene Build(const Case& c, const std::vector<Point>& at, CVoltDoc& doc,
                              Labels labels, diagram::Style style = diagram::Style::Colour);

    // The picture's size in drawing units: the title band, the canvas and the legend.
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    const std::vector<float>& MissingVoltages() const { return m_missing; }
    // What could not be drawn as asked (a figure the symbol file lacks), one line each.
    const std::vector<std::string>& Notes() const { return m_notes; }

    const std::vector<Bar>& Bars() const { return m_bars; }
    const std::vector<Connection>& Connections() const { return m_connections; }
    const std::vector<Placed>& Figures() const { return m_figures; }
    const std::vector<Level>& Levels() const { return m_levels; }
    const std::vector<diagram::LegendRow>& Legend() const { return m_legend; }
    size_t LabelCount() const { return m_labels.size(); }
    // Where a bus is drawn (its bar's middle).
    CPoint BusPoint(size_t iBus) const { return m_busAt[iBus]; }
    // The bus whose bar is nearest the point, if one is within nSlack drawing units of it
    // (beyond its pen).
    std::optional<size_t> BusAt(CPoint pt, int nSlack = 4) const;

    // Paints everything at the target's mapping; the background is the caller's.
    void Paint(CDC& dc, QtPainterTarget& target) const;

private:
    struct Label {
        CPoint at;
        CString text;
        UINT nAlign;
    };

    std::vector<Bar> m_bars;
    std::vector<Connection> m_connections;
    std::vector<Placed> m_figures;
    std::vector<Label> m_labels;
    std::vector<Level> m_levels;
    std::vector<diagram::LegendRow> m_legend;
    std::vector<CPoint> m_busAt;
    std::vector<float> m_missing;
    std::vector<std::string> m_notes;
    CString m_title;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLegendX = 0;
    int m_nLegendWidth = 0;
    diagram::Style m_style = diagram::Style::Colour;
};

} // namespace pelmora::network
