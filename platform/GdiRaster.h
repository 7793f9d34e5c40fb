// The pixels that GDI's drawing calls cover, worked out in integer device coordinates, so that
// a raster picture comes out pixel for pixel as it did on the original platform. Plain
// geometry without Qt: the pixel targets (PixelTarget.h) only paint the runs they get from here.
//
// The rules, for a box (left, top, right, bottom) and points in device pixels:
// - A 1-pixel path leaves out the last pixel of every segment, so that connected segments
//   and closed figures ink each pixel once; a zero-length segment inks nothing.
// - A rectangle's path runs through the corner pixels (left, top) .. (right-1, bottom-1); a
//   polygon's through its vertices. The fill is every pixel whose centre lies inside the
//   path, the left and top edges included and the right and bottom edges left out, with the
//   alternate (even-odd) rule.
// - An ellipse is a closed path of 1-pixel lines through the pixels that an integer walk of
//   the ellipse's equation visits, one quarter mirrored into four; the fill is the path's
//   inside, as a polygon's. A box 2 pixels or less across draws as a rectangle; one over
//   2^16 pixels across takes the pixel centres inside the inscribed ellipse instead, and a
//   solid pen wider than one pixel covers the pixels whose centres lie within half its width
//   of that ellipse's outline.
// - Arcs, pies and chords take the ellipse's vertices from the radial through the start
//   point to the radial through the end point, seen from the pixel (left + width / 2,
//   top + height / 2), in the drawing direction (counterclockwise on screen unless set
//   clockwise). The end radial's vertex is left out; when both radials choose the same
//   vertex, the arc is the whole ellipse. A pie's radii meet at that pixel.
// - A pen wider than one pixel covers, along each segment between two vertices, a band
//   whose sides lie the pen's half width, rounded to whole pixels, either side of the segment,
//   filled as a polygon is; every vertex gets a round tip, GDI's filled ellipse as wide as the
//   pen. Even widths lean up and left.
// - Dash patterns count pixels along the 1-pixel path and start over with every call.
// Coordinates beyond +-2^27 make a call draw nothing, as on the original platform, which
// keeps every product of coordinates inside 64 bits (128 for the ellipse test). A call works
// out only what can reach the clip: the pixels of a pen far wider than the picture, or of a
// box far larger, are never walked beyond it.
#pragma once

#include "platform/Gdi.h"
#include "platform/Rect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pelmora::gdi {

inline constexpr std::int64_t kMaxCoordinate = (std::int64_t(1) << 27) - 1;

struct Point {
    std::int64_t x;
    std::int64_t y;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Box {
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;
};

// The box with left <= right and top <= bottom.
Box Normalised(Box b);

// A run of pixels x0 <= x < x1 on row y.
struct Run {
    int y;
    int x0;
    int x1;
    friend bool operator==(const Run&, const Run&) = default;
};

// A set of pixels inside a clip rectangle, kept as runs. Runs() gives them sorted by row and
// column, with overlapping and touching runs merged. Runs added in that order are merged as
// they come, so that a set built row by row is never sorted; Reset() empties a set and keeps
// its buffer for the next drawing call.
class PixelSet {
public:
    explicit PixelSet(const RECT& rcClip) : m_rcClip(rcClip) {}

    void Reset(const RECT& rcClip) {
        m_rcClip = rcClip;
        m_runs.clear();
        m_bNormal = true;
        m_nAdds = 0;
    }
    // Adds the pixels x0 <= x < x1 of row y that lie inside the clip.
    void Add(std::int64_t y, std::int64_t x0, std::int64_t x1) {
        ++m_nAdds;
        if (y < m_rcClip.top || y >= m_rcClip.bottom)
            return;
        x0 = x0 < m_rcClip.left ? std::int64_t(m_rcClip.left) : x0;
        x1 = x1 > m_rcClip.right ? std::int64_t(m_rcClip.right) : x1;
        if (x0 >= x1)
            return;
        if (m_bNormal && !m_runs.empty()) {
            Run& last = m_runs.back();
            if (y == last.y && x0 >= last.x0 && x0 <= last.x1) {
                if (x1 > last.x1)
                    last.x1 = int(x1);
                return;
            }
            m_bNormal = y > last.y || (y == last.y && x0 > last.x1);
        }
        m_runs.push_back(Run{int(y), int(x0), int(x1)});
    }
    void AddPixel(std::int64_t x, std::int64_t y) { Add(y, x, x + 1); }
    const std::vector<Run>& Runs() {
        if (!m_bNormal)
            Normalise();
        return m_runs;
    }
    bool Contains(int x, int y);
    bool IsEmpty() const { return m_runs.empty(); }
    const RECT& Clip() const { return m_rcClip; }
    // The runs offered since the last reset, inside the clip or not: the work a drawing call
    // did for the set.
    std::uint64_t Adds() const { return m_nAdds; }

private:
    void Normalise();

    RECT m_rcClip;
    std::vector<Run> m_runs;
    // Whether m_runs is sorted and merged.
    bool m_bNormal = true;
    std::uint64_t m_nAdds = 0;
};

// A pen in device pixels: its width (1 or more) and its dash pattern, lengths on and off in
// turn, starting with on; an empty pattern draws solid.
struct Pen {
    int nWidth = 1;
    std::vector<int> dashes;
    // A 1-pixel pen drawn on a zoomed device: it covers the zoomed pixels of the 1-pixel line,
    // its last one left out, rather than drawing as a pen of its zoomed width would.
    bool bZoomed = false;
};

// What one drawing call covers: the fill, painted first, and the outline painted over it.
struct Shape {
    explicit Shape(const RECT& rcClip = RECT{0, 0, 0, 0})
        : fill(rcClip), outline(rcClip), gaps(rcClip), lateGaps(rcClip) {}
    // Empties the shape for another call, keeping its buffers.
    void Reset(const RECT& rcClip) {
        fill.Reset(rcClip);
        outline.Reset(rcClip);
        gaps.Reset(rcClip);
        lateGaps.Reset(rcClip);
    }
    // GDI fills an ellipse, pie, chord or polygon over its whole 1-pixel path, then strokes:
    // the gaps of a dashed pen show the fill when the background mode is transparent. A
    // rectangle's fill stops inside its outline.
    PixelSet fill;
    PixelSet outline;
    // The gaps of a dashed 1-pixel pen, which GDI paints in the background colour when the
    // background mode is opaque.
    PixelSet gaps;
    // The gaps that fall, later on the same path, on pixels the pen inked: painted over the
    // outline in the background colour when the background mode is opaque.
    PixelSet lateGaps;
};

// The dash pattern of a GDI pen style for a pen of the given logical width, each length
// multiplied by nScale: solid (empty) for PS_SOLID, for unknown styles and for every pen
// wider than 1. PS_NULL is the caller's to leave out.
std::vector<int> DashPattern(int nStyle, int nWidth, int nScale);

// What a drawing call draws with, in device pixels.
struct Style {
    std::optional<Pen> pen; // none for PS_NULL
    bool bInsideFrame = false;
    bool bFill = false;
    bool bWinding = false;   // the polygon fill rule: nonzero winding, or alternate
    bool bClockwise = false; // the arc direction on screen
};

// The style of the state for a device nScale pixels per logical unit: pen widths scale, a
// width below 1 draws one pixel wide.
Style StyleOf(const DrawState& st, int nScale = 1);

// The drawing calls, each into a shape that it resets to the clip first. Boxes are
// normalised first.
void Line(Shape& shape, const RECT& rcClip, const Style& style, Point from, Point to);
void Polyline(Shape& shape, const RECT& rcClip, const Style& style, const Point* pts, int nCount);
void Rectangle(Shape& shape, const RECT& rcClip, const Style& style, Box box);
void Ellipse(Shape& shape, const RECT& rcClip, const Style& style, Box box);
void Polygon(Shape& shape, const RECT& rcClip, const Style& style, const Point* pts, int nCount);
void Arc(Shape& shape, const RECT& rcClip, const Style& style, Box box, Point start, Point end);
void Pie(Shape& shape, const RECT& rcClip, const Style& style, Box box, Point start, Point end);
void Chord(Shape& shape, const RECT& rcClip, const Style& style, Box box, Point start, Point end);

// Where an arc of the ellipse in a box runs, for smooth drawing, from the same radials that
// the exact drawing takes its vertices between: from the parameter angle (counterclockwise
// on screen) where the start radial meets the ellipse, through sweepDegrees (negative for a
// clockwise arc), to the end radial's. A point at the centre pixel points along the x axis;
// radials that choose the same vertex of the exact drawing give the whole ellipse.
struct ArcSweep {
    double startDegrees;
    double sweepDegrees;
    bool bFull;
};
ArcSweep SweepOf(Box box, Point start, Point end, bool bClockwise);

// A hatched fill split into the pixels of the hatch lines and those of the gaps between them;
// the pattern is fixed to the device's origin.
struct Hatched {
    explicit Hatched(const RECT& rcClip) : lines(rcClip), gaps(rcClip) {}
    PixelSet lines;
    PixelSet gaps;
};
Hatched Hatch(PixelSet& fill, int nHatch);

// Paints a shape as every target does, with paint(pixels, colour): the fill in the brush's
// colour (a hatch's lines in it, the gaps between them in the background colour when the
// background mode is opaque), a dashed pen's gaps in the background colour when it is opaque,
// then the outline in the pen's, and last the gaps that come after a dash on the same pixel.
template <class F> void PaintShape(Shape& shape, const DrawState& st, F paint) {
    if (st.brush.lbStyle == BS_HATCHED) {
        Hatched hatched = Hatch(shape.fill, int(st.brush.lbHatch));
        paint(hatched.lines, st.brush.lbColor);
        if (st.nBkMode == OPAQUE)
            paint(hatched.gaps, st.crBk);
    } else {
        paint(shape.fill, st.brush.lbColor);
    }
    if (st.nBkMode == OPAQUE)
        paint(shape.gaps, st.crBk);
    paint(shape.outline, st.pen.lopnColor);
    if (st.nBkMode == OPAQUE)
        paint(shape.lateGaps, st.crBk);
}

// The pixels of a box, right and bottom left out (FillRect, FillSolidRect); a box whose right
// or bottom is not beyond its left or top is empty. Like the drawing calls, these reset the
// set to the clip first.
void Fill(PixelSet& set, const RECT& rcClip, Box box);
// A frame nThickness pixels wide along the inside of the box (FrameRect).
void Frame(PixelSet& set, const RECT& rcClip, Box box, int nThickness);
// The pixels of the focus rectangle's dotted frame: every other pixel of the 1-pixel frame,
// those where x + y is even.
void FocusDots(PixelSet& set, const RECT& rcClip, Box box);

} // namespace pelmora::gdi
