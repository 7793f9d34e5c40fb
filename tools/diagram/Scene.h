// A diagram resolved through the library as a host paints it: each element's figure found by
// plant type and voltage, its windings' colours from the voltage table, every connection's
// colour and width; then painted on a device context with a title and a legend of the table.
#pragma once

#include "Diagram.h"
#include "Painting.h"
#include "PrintStyle.h"

#include <pelmora/Pelmora.h>

#include <optional>
#include <vector>

namespace pelmora {
class QtPainterTarget;
}

namespace pelmora::diagram {

// The plant type that FindFigure maps onto a type code; nullopt for a code no plant type
// reaches.
std::optional<WORD> PlantTypeOfCode(int nCode);

// Rebuilds the streams of the figures that the diagram gives colour groups, through
// CFigure::GetData, as a host edits them: the records of each group in the order listed, a
// colour-group separator between groups. Run once after each load of the symbol file.
bool ApplyGroups(const Diagram& d, Error& error);

class Scene {
public:
    // Resolves the diagram against the loaded symbols and the document. Every voltage is
    // asked of the document once; a voltage no range covers goes through the document's
    // question (the UI backend answers it) and is listed in MissingVoltages. In print style
    // everything is black on white, each voltage level in a dash pattern of its own.
    static std::optional<Scene> Build(const Diagram& d, CVoltDoc& doc, Error& error,
                                      Style style = Style::Colour);

    // The picture's size in drawing units: the title band, the canvas and the legend.
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    const std::vector<float>& MissingVoltages() const { return m_missing; }

    // Paints everything at the target's mapping; the background is the caller's.
    void Paint(CDC& dc, QtPainterTarget& target) const;

    // A straight piece of a connection or a bus as it is drawn, with the voltage it carries,
    // so that the drawing can be checked for conductors that meet where they must not.
    struct Segment {
        CPoint from, to;
        int nWidth;
        Voltage kv;
    };
    std::vector<Segment> Segments() const;
    // Where each element's figure stands: its rectangle, turned, at the element's place.
    std::vector<CRect> ElementBoxes() const;

private:
    struct Figure {
        CFigure* pFigure;
        CPoint at;
        CRect box; // the turned rectangle, at the element's place
        std::vector<COLORREF> colors;
        int nTurn;
        double dAngle; // radians, when nTurn is 0
        CString label;
        CPoint labelAt;
    };
    struct Polyline {
        std::vector<CPoint> points;
        COLORREF cr;
        int nWidth;
        std::vector<int> dashes; // empty: solid
        Voltage kv;
    };
    struct Label {
        CPoint at;
        CString text;
        int nSize;
        UINT nAlign;
        COLORREF cr;
    };
    std::vector<Polyline> m_lines;
    std::vector<Polyline> m_buses;
    std::vector<Figure> m_figures;
    std::vector<Label> m_labels;
    std::vector<LegendRow> m_legend;
    std::vector<float> m_missing;
    CString m_title;
    Style m_style = Style::Colour;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLegendX = 0;
    int m_nLegendWidth = 0;
};

} // namespace pelmora::diagram
