// Print style: pictures for black-and-white printing. Every conductor is black at its table's
// width, and each voltage level has a dash pattern of its own, so that levels stay apart
// without colour; figures, labels and legend are black on white. Busbars stay solid (a gap in
// a busbar would read as a section break); their labels name their voltage.
//
// The dashes are cut here, into solid strokes, rather than left to a dashed pen: a dashed GDI
// pen wider than one pixel draws solid, and a vector file's own dashes would differ from the
// exact pixels. Cut once, the same strokes come out in PNG, SVG and PDF.
#pragma once

#include <pelmora/Pelmora.h>

#include <optional>
#include <string>
#include <vector>

namespace pelmora::diagram {

enum class Style { Colour, Print };

// "color" or "print".
std::optional<Style> ParseStyle(const std::string& name);

// Where a voltage stands in the table, for its dash pattern: the rank of its range by
// voltage from the highest (0) down, or DC, or none (the default colour).
struct Level {
    enum Kind { Range, Dc, Uncovered } kind = Uncovered;
    int nRank = 0;
};

// The level of a voltage in the document's table.
Level LevelOf(CVoltDoc& doc, float fKv, bool bDc);
// The level of the table's range i.
Level LevelOfRange(CVoltDoc& doc, int i);

// The level's pattern: lengths of dash and gap, alternately, in steps of nWidth + 1 (so that a
// gap stays open between the round caps of a wide line); empty for a solid line. The highest
// level is solid; beyond eight ranges the patterns repeat.
const std::vector<int>& LevelDashes(const Level& level);

// Strokes the polyline with a solid pen of the width and colour, cut into the dashes of the
// pattern (continued round the corners). An empty pattern strokes it whole, its last point
// included.
void StrokeDashed(CDC& dc, const std::vector<CPoint>& points, const std::vector<int>& dashes,
                  int nWidth, COLORREF cr);

} // namespace pelmora::diagram
