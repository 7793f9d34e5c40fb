#include "platform/GdiRaster.h"

#include "platform/Gdi.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace pelmora::gdi {
namespace {

using I64 = std::int64_t;
__extension__ typedef __int128 I128;

// A pen this wide covers every clip rectangle that lies inside the coordinate range, from
// any path inside it, so wider pens draw the same.
constexpr I64 kMaxPenWidth = I64(1) << 29;

bool InRange(I64 v) {
    return v >= -kMaxCoordinate && v <= kMaxCoordinate;
}
bool InRange(Point p) {
    return InRange(p.x) && InRange(p.y);
}
bool InRange(const Box& b) {
    return InRange(b.left) && InRange(b.top) && InRange(b.right) && InRange(b.bottom);
}

// Floor and ceiling of n / d for d > 0.
I64 FloorDiv(I64 n, I64 d) {
    I64 q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
I64 CeilDiv(I64 n, I64 d) {
    I64 q = n / d;
    return (n % d != 0 && n > 0) ? q + 1 : q;
}
// n / d rounded to the nearest integer, a half toward minus infinity (d > 0). Rounding on the
// exact line, not step by step, makes a line's pixels the same whichever end it starts from.
I64 RoundHalfDown(I64 n, I64 d) {
    return CeilDiv(2 * n - d, 2 * d);
}

// RoundHalfDown(i * d, n) for an index i that steps by one, up or down, worked out without a
// division per step (|d| <= n). It keeps the quotient q and the remainder r of the doubled
// numerator 2 i d - n over 2 n, rounded up: 2 i d - n = 2 n q - r, 0 <= r < 2 n.
struct RoundingWalk {
    RoundingWalk(I64 i, I64 d, I64 n, bool bDown)
        : q(Start(i, d, n)), r(2 * n * q - (2 * i * d - n)), nDen(2 * n),
          nStep(bDown ? -2 * d : 2 * d) {}

    // RoundHalfDown(i * d, n), without the division at the line's start, where a walk down
    // the line starts when it is not clipped.
    static I64 Start(I64 i, I64 d, I64 n) { return i == 0 ? 0 : RoundHalfDown(i * d, n); }

    void Next() {
        r -= nStep;
        if (r < 0) {
            r += nDen;
            ++q;
        } else if (r >= nDen) {
            r -= nDen;
            --q;
        }
    }

    I64 q;
    I64 r;
    I64 nDen;
    I64 nStep;
};

// The pixels of the 1-pixel line from a to b: n of them, the pixel at b left out.
struct Segment {
    Segment(Point from, Point to)
        : a(from), dx(to.x - from.x), dy(to.y - from.y), xMajor(std::abs(dx) >= std::abs(dy)),
          n(std::max(std::abs(dx), std::abs(dy))) {}

    Point At(I64 i) const {
        if (xMajor)
            return Point{a.x + (dx < 0 ? -i : i), a.y + RoundHalfDown(i * dy, n)};
        return Point{a.x + RoundHalfDown(i * dx, n), a.y + (dy < 0 ? -i : i)};
    }

    // The indexes [first, last) of the pixels that may lie within nMargin pixels of the clip;
    // a bound that keeps the work to the visible part of a long line.
    std::pair<I64, I64> Visible(const RECT& rc, I64 nMargin) const {
        I64 first = 0, last = n;
        const I64 major0 = xMajor ? a.x : a.y;
        const I64 minor0 = xMajor ? a.y : a.x;
        const I64 dMajor = xMajor ? dx : dy;
        const I64 dMinor = xMajor ? dy : dx;
        const I64 lo = (xMajor ? rc.left : rc.top) - nMargin;
        const I64 hi = (xMajor ? rc.right : rc.bottom) - 1 + nMargin;
        if (dMajor > 0) {
            first = std::max(first, lo - major0);
            last = std::min(last, hi - major0 + 1);
        } else {
            first = std::max(first, major0 - hi);
            last = std::min(last, major0 - lo + 1);
        }
        const I64 mlo = (xMajor ? rc.top : rc.left) - nMargin - 1;
        const I64 mhi = (xMajor ? rc.bottom : rc.right) + nMargin + 1;
        if (dMinor == 0) {
            if (minor0 < mlo || minor0 > mhi)
                return {0, 0};
        } else {
            // The minor coordinate moves by dMinor / n per pixel; two pixels of slack cover
            // the rounding.
            double i0 = double(mlo - minor0) * double(n) / double(dMinor);
            double i1 = double(mhi - minor0) * double(n) / double(dMinor);
            if (i0 > i1)
                std::swap(i0, i1);
            if (i0 > double(last) || i1 < double(first))
                return {0, 0};
            first = std::max(first, I64(std::floor(i0)) - 2);
            last = std::min(last, I64(std::ceil(i1)) + 3);
        }
        return {first, std::max(first, last)};
    }

    Point a;
    I64 dx;
    I64 dy;
    bool xMajor;
    I64 n;
};

// The row interval [lo, hi] of the capsule around the segment p0-p1 (radius r) on the
// horizontal line at y; false when the line misses it.
bool CapsuleRow(double x0, double y0, double x1, double y1, double r, double y, double& lo,
                double& hi) {
    lo = HUGE_VAL;
    hi = -HUGE_VAL;
    auto disc = [&](double cx, double cy) {
        const double d = y - cy;
        const double h2 = r * r - d * d;
        if (h2 < 0)
            return;
        const double h = std::sqrt(h2);
        lo = std::min(lo, cx - h);
        hi = std::max(hi, cx + h);
    };
    disc(x0, y0);
    disc(x1, y1);
    const double dx = x1 - x0, dy = y1 - y0;
    const double len = std::hypot(dx, dy);
    if (len > 0) {
        // The band of the segment: the rectangle with the segment along its middle.
        const double nx = -dy / len * r, ny = dx / len * r;
        const double qx[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx};
        const double qy[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
        for (int k = 0; k < 4; ++k) {
            const int j = (k + 1) % 4;
            const double ya = qy[k], yb = qy[j];
            if ((ya - y) * (yb - y) > 0)
                continue;
            if (ya == yb) {
                lo = std::min({lo, qx[k], qx[j]});
                hi = std::max({hi, qx[k], qx[j]});
            } else {
                const double x = qx[k] + (y - ya) * (qx[j] - qx[k]) / (yb - ya);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    }
    return lo <= hi;
}

// The pixels that a solid pen w pixels wide (w > 1) covers along the segment a-b, both ends
// included: a band between the two sides of the segment, each moved out from it by a rounded
// offset, and the pen's round tip, a filled ellipse w pixels across, at both ends. True when a
// tip covers the whole clip, so that nothing the path goes on to draw can add a pixel.
bool WideSegment(PixelSet& out, Point a, Point b, I64 w);

// Draws a path with a pen: segments and single pixels of curves in the order of the path, so
// that a dash pattern runs on along it.
class Stroker {
public:
    // The gaps of a dashed 1-pixel pen go to pGaps, when given, and those of its gap pixels
    // that the pen inked earlier on the same path to pLateGaps: GDI paints the path pixel by
    // pixel, so a later gap covers an earlier dash. Finish() sorts those out.
    Stroker(PixelSet& out, const Pen& pen, PixelSet* pGaps = nullptr, PixelSet* pLateGaps = nullptr)
        : m_out(out), m_pGaps(pGaps), m_pLateGaps(pLateGaps), m_pen(pen),
          m_nWidth(std::clamp<I64>(pen.nWidth, 1, kMaxPenWidth)) {
        for (int n : pen.dashes)
            m_nPeriod += std::max(n, 0);
    }

    // The line from a to b, b left out. A wide pen centres on the pixels of the 1-pixel line.
    void Line(Point a, Point b) {
        if (a == b)
            return;
        const Segment seg(a, b);
        if (m_bCovered) {
            // The outline is the whole clip already; only the dash pattern runs on.
            m_nPhase += seg.n;
            return;
        }
        if (m_nWidth > 1 && m_nPeriod == 0) {
            if (m_pen.bZoomed)
                Capsule(a, seg.At(seg.n - 1));
            else
                m_bCovered = WideSegment(m_out, a, b, m_nWidth);
            return;
        }
        if (m_nWidth == 1 && m_nPeriod == 0) {
            // A line of one pixel, as most of a curve's are, is its first pixel.
            if (seg.n == 1) {
                m_out.AddPixel(a.x, a.y);
                ++m_nPhase;
                return;
            }
            const auto [first, last] = seg.Visible(m_out.Clip(), 1);
            SolidRuns(seg, first, last);
            m_nPhase += seg.n;
            return;
        }
        const auto [first, last] = seg.Visible(m_out.Clip(), m_nWidth / 2 + 1);
        if (m_nWidth == 1) {
            for (I64 i = first; i < last; ++i) {
                const Point p = seg.At(i);
                const bool bOn = On(m_nPhase + i);
                if (bOn)
                    m_out.AddPixel(p.x, p.y);
                else if (m_pGaps)
                    m_pGaps->AddPixel(p.x, p.y);
                if (m_pLateGaps && m_nPeriod > 0)
                    m_marks.push_back(Mark{p.y, p.x, bOn});
            }
        } else {
            // A wide dashed pen: each dash is a capsule from its first pixel to its last.
            I64 nStart = -1;
            for (I64 i = first; i <= last; ++i) {
                const bool bOn = i < last && On(m_nPhase + i);
                if (bOn && nStart < 0)
                    nStart = i;
                if (!bOn && nStart >= 0) {
                    Capsule(seg.At(nStart), seg.At(i - 1));
                    nStart = -1;
                }
            }
        }
        m_nPhase += seg.n;
    }

    // The next pixel of a curve.
    void Pixel(Point p) {
        if (!m_bCovered && On(m_nPhase)) {
            if (m_nWidth == 1)
                m_out.AddPixel(p.x, p.y);
            else
                Capsule(p, p);
        }
        ++m_nPhase;
    }

    bool IsDashed() const { return m_nPeriod > 0; }

    // Hands pLateGaps the pixels whose last visit on the path is a gap after a dash.
    void Finish() {
        std::stable_sort(m_marks.begin(), m_marks.end(), [](const Mark& a, const Mark& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        bool bInked = false;
        for (size_t i = 0; i < m_marks.size(); ++i) {
            const Mark& m = m_marks[i];
            const bool bLast =
                i + 1 == m_marks.size() || m_marks[i + 1].y != m.y || m_marks[i + 1].x != m.x;
            if (bLast && bInked && !m.bOn)
                m_pLateGaps->AddPixel(m.x, m.y);
            bInked = !bLast && (bInked || m.bOn);
        }
        m_marks.clear();
    }

private:
    // The pixels first <= i < last of a solid 1-pixel line, as one run per row, the rows
    // from the top down, whichever way the line runs: a set built that way needs no sorting.
    void SolidRuns(const Segment& seg, I64 first, I64 last) {
        if (first >= last)
            return;
        const bool bDown = seg.dy < 0;
        I64 i = bDown ? last - 1 : first;
        const I64 nCount = last - first;
        if (seg.xMajor) {
            RoundingWalk y(i, seg.dy, seg.n, bDown);
            const I64 sx = seg.dx < 0 ? -1 : 1, di = bDown ? -1 : 1;
            I64 x = seg.a.x + sx * i;
            I64 runY = y.q, x0 = x, x1 = x;
            for (I64 k = 1; k < nCount; ++k) {
                y.Next();
                x += sx * di;
                if (y.q != runY) {
                    m_out.Add(seg.a.y + runY, std::min(x0, x1), std::max(x0, x1) + 1);
                    runY = y.q;
                    x0 = x;
                }
                x1 = x;
            }
            m_out.Add(seg.a.y + runY, std::min(x0, x1), std::max(x0, x1) + 1);
        } else {
            RoundingWalk x(i, seg.dx, seg.n, bDown);
            // Rows from the top: y = a.y + i when the line runs down, a.y - i when it runs up.
            I64 y = seg.a.y + (seg.dy < 0 ? -i : i);
            for (I64 k = 0; k < nCount; ++k) {
                if (k > 0) {
                    x.Next();
                    ++y;
                }
                const I64 px = seg.a.x + x.q;
                m_out.Add(y, px, px + 1);
            }
        }
    }

    bool On(I64 nPhase) const {
        if (m_nPeriod == 0)
            return true;
        I64 k = nPhase % m_nPeriod;
        for (size_t i = 0; i < m_pen.dashes.size(); ++i) {
            k -= std::max(m_pen.dashes[i], 0);
            if (k < 0)
                return i % 2 == 0;
        }
        return false;
    }

    // The pixels whose centres lie within half the pen's width of the segment a-b. Odd
    // widths centre on the pixels' centres, even widths on their top-left corners.
    void Capsule(Point a, Point b) {
        const double o = m_nWidth % 2 ? 0.5 : 0.0;
        const double r = double(m_nWidth) / 2;
        const double x0 = double(a.x) + o, y0 = double(a.y) + o;
        const double x1 = double(b.x) + o, y1 = double(b.y) + o;
        const RECT& rc = m_out.Clip();
        const double top = std::max(std::min(y0, y1) - r - 1, double(rc.top));
        const double bottom = std::min(std::max(y0, y1) + r + 1, double(rc.bottom));
        constexpr double eps = 1e-7;
        for (I64 y = I64(std::floor(top)); double(y) < bottom; ++y) {
            double lo, hi;
            if (!CapsuleRow(x0, y0, x1, y1, r, double(y) + 0.5, lo, hi))
                continue;
            lo = std::max(lo, double(rc.left) - 2);
            hi = std::min(hi, double(rc.right) + 2);
            if (lo > hi)
                continue;
            const I64 xa = I64(std::ceil(lo - 0.5 - eps));
            const I64 xb = I64(std::floor(hi - 0.5 + eps));
            m_out.Add(y, xa, xb + 1);
        }
    }

    // A pixel of a dashed 1-pixel path, in the order the path visits them.
    struct Mark {
        I64 y;
        I64 x;
        bool bOn;
    };

    PixelSet& m_out;
    PixelSet* m_pGaps;
    PixelSet* m_pLateGaps;
    std::vector<Mark> m_marks;
    const Pen& m_pen;
    I64 m_nWidth;
    I64 m_nPeriod = 0;
    I64 m_nPhase = 0;
    // Whether the outline covers the whole clip, so that the rest of the path adds nothing.
    bool m_bCovered = false;
};

// Fills the polygon through the points: a pixel is inside when its centre is, taking the
// vertices at pixel centres; left and top edges in, right and bottom out. The alternate rule
// counts crossings, the winding rule their directions.
void FillPolygon(PixelSet& out, const Point* pts, int nCount, bool bWinding = false) {
    if (nCount < 3)
        return;
    I64 yMin = pts[0].y, yMax = pts[0].y;
    for (int i = 1; i < nCount; ++i) {
        yMin = std::min(yMin, pts[i].y);
        yMax = std::max(yMax, pts[i].y);
    }
    const RECT& rc = out.Clip();
    struct Crossing {
        I64 x;
        int nDir;
    };
    // Kept between calls; a fill never starts another one.
    thread_local std::vector<Crossing> xs;
    for (I64 y = std::max<I64>(yMin, rc.top); y < std::min<I64>(yMax, rc.bottom); ++y) {
        xs.clear();
        for (int i = 0; i < nCount; ++i) {
            const Point& p = pts[i];
            const Point& q = pts[(i + 1) % nCount];
            if (p.y == q.y || y < std::min(p.y, q.y) || y >= std::max(p.y, q.y))
                continue;
            I64 den = q.y - p.y;
            I64 num = p.x * den + (y - p.y) * (q.x - p.x);
            if (den < 0) {
                den = -den;
                num = -num;
            }
            // The first pixel at or right of the crossing.
            xs.push_back(Crossing{CeilDiv(num, den), q.y > p.y ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        if (!bWinding) {
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                out.Add(y, xs[k].x, xs[k + 1].x);
            continue;
        }
        int nWinding = 0;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            nWinding += xs[k].nDir;
            if (nWinding != 0)
                out.Add(y, xs[k].x, xs[k + 1].x);
        }
    }
}

// The pixels whose centres lie inside the ellipse inscribed in a normalised box. Worked in
// doubled coordinates, where pixel centres and the box's centre are integers.
class EllipseRegion {
public:
    explicit EllipseRegion(const Box& b)
        : m_box(b), m_w(b.right - b.left), m_h(b.bottom - b.top), m_cx2(b.left + b.right),
          m_cy2(b.top + b.bottom), m_w2(I128(m_w) * m_w), m_h2(I128(m_h) * m_h) {}

    bool IsEmpty() const { return m_w <= 0 || m_h <= 0; }
    const Box& GetBox() const { return m_box; }
    I64 CentreX2() const { return m_cx2; }
    I64 CentreY2() const { return m_cy2; }
    I64 Width() const { return m_w; }
    I64 Height() const { return m_h; }

    // The first and last pixel of row y inside the ellipse; false when there is none.
    bool Span(I64 y, I64& x0, I64& x1) const {
        if (IsEmpty() || y < m_box.top || y >= m_box.bottom)
            return false;
        const I64 Y = 2 * y + 1 - m_cy2;
        const I128 s = m_w2 * (m_h2 - I128(Y) * Y);
        // The largest doubled offset X with X^2 h^2 <= s.
        I64 X = I64(std::sqrt(static_cast<long double>(s) / static_cast<long double>(m_h2)));
        while (X > 0 && I128(X) * X * m_h2 > s)
            --X;
        while (I128(X + 1) * (X + 1) * m_h2 <= s)
            ++X;
        x0 = CeilDiv(m_cx2 - 1 - X, 2);
        x1 = FloorDiv(m_cx2 - 1 + X, 2);
        return x0 <= x1;
    }

    // The outline pixels of row y, as one or two runs [x0, x1).
    template <class F> void BoundaryRuns(I64 y, F add) const {
        I64 x0, x1;
        if (!Span(y, x0, x1))
            return;
        I64 a0, a1, b0, b1;
        if (!Span(y - 1, a0, a1) || !Span(y + 1, b0, b1)) {
            add(y, x0, x1 + 1);
            return;
        }
        const I64 i0 = std::max({x0 + 1, a0, b0});
        const I64 i1 = std::min({x1 - 1, a1, b1});
        if (i0 > i1) {
            add(y, x0, x1 + 1);
            return;
        }
        add(y, x0, i0);
        add(y, i1 + 1, x1 + 1);
    }

private:
    Box m_box;
    I64 m_w;
    I64 m_h;
    I64 m_cx2;
    I64 m_cy2;
    I128 m_w2;
    I128 m_h2;
};

// A direction from the ellipse's centre, in doubled units with y pointing up, so that
// counterclockwise on screen is the mathematical positive sense.
struct Dir {
    I64 x;
    I64 y;
};

I64 Cross(Dir a, Dir b) {
    return a.x * b.y - a.y * b.x;
}
I64 Dot(Dir a, Dir b) {
    return a.x * b.x + a.y * b.y;
}

// The rows and columns of the clip widened by a pen's reach.
struct Reach {
    Reach(const RECT& rc, const Pen* pPen) {
        const I64 m = pPen ? std::clamp<I64>(pPen->nWidth, 1, kMaxPenWidth) / 2 + 1 : 0;
        top = rc.top - m;
        bottom = rc.bottom + m;
        left = rc.left - m;
        right = rc.right + m;
    }
    I64 top, bottom, left, right;
};

// The outline pixels of the ellipse within reach, in rows.
std::vector<Point> OutlinePixels(const EllipseRegion& region, const Reach& reach) {
    std::vector<Point> pixels;
    const Box& b = region.GetBox();
    for (I64 y = std::max(b.top, reach.top); y < std::min(b.bottom, reach.bottom); ++y)
        region.BoundaryRuns(y, [&](I64 yy, I64 x0, I64 x1) {
            for (I64 x = std::max(x0, reach.left); x < std::min(x1, reach.right); ++x)
                pixels.push_back(Point{x, yy});
        });
    return pixels;
}

// --- the ellipse's path
//
// GDI walks a quarter of the ellipse through the pixels of the box and mirrors it into the
// other quarters. A and B are the doubled half axes, width - 1 and height - 1, of the ellipse
// through the centres of the box's outer pixels. The walk starts at the rightmost pixel of the
// middle row and steps one pixel in, one pixel on along the other axis, or both, as the sign
// of the ellipse's equation carried along in integers says, until it passes the middle
// column. The pixels it visits are the vertices of a closed path of 1-pixel lines. When it
// passes the middle column before it reaches the last row (a tall, narrow ellipse), the top
// and bottom rows stay open.

// The boxes whose vertices are listed; larger ones are drawn by the region rule below.
constexpr I64 kMaxVertexBox = I64(1) << 16;

bool ListsVertices(const Box& b) {
    return b.right - b.left <= kMaxVertexBox && b.bottom - b.top <= kMaxVertexBox;
}

// The walk's quarter, in doubled offsets from the centre (so that the centres of pixels are
// integers whatever the box's parity), y up, from the rightmost vertex: add(X, Y) for each.
template <class F> void EllipseQuarter(const Box& b, F add) {
    const I64 w = b.right - b.left, h = b.bottom - b.top;
    const I64 A = w - 1, B = h - 1;
    // The equation's value and its changes for a step in x and in y, each times 8, and how
    // much those changes grow with every step.
    const I64 growX = 8 * B * B, growY = 8 * A * A;
    I64 dx = 4 * B * B * (1 - A), dy = 4 * A * A * (1 + B % 2);
    I64 err = dx + dy + A * A * (B % 2);
    for (I64 x = A, y = h / 2; x >= w / 2;) {
        add(2 * x - A, 2 * y - B);
        const I64 e2 = 2 * err;
        if (e2 >= dx) {
            --x;
            dx += growX;
            err += dx;
        }
        if (e2 <= dy) {
            ++y;
            dy += growY;
            err += dy;
        }
    }
}

// The buffers that working out an ellipse's vertices takes, kept by the caller.
struct EllipseWork {
    std::vector<std::pair<I64, I64>> quarter;
    std::vector<Point> pts;
    std::vector<std::pair<I64, I64>> spans;
};

// The vertices of the ellipse's path in a normalised box wider and taller than 2 pixels,
// counterclockwise on screen from the rightmost one, each once, into work.pts.
void EllipseVertices(const Box& b, EllipseWork& work) {
    const I64 A = b.right - b.left - 1, B = b.bottom - b.top - 1;
    std::vector<std::pair<I64, I64>>& quarter = work.quarter;
    quarter.clear();
    EllipseQuarter(b, [&quarter](I64 x, I64 y) { quarter.emplace_back(x, y); });
    std::vector<Point>& pts = work.pts;
    pts.clear();
    auto add = [&](I64 x, I64 y) {
        const Point p{b.left + (x + A) / 2, b.top + (B - y) / 2};
        if (pts.empty() || !(pts.back() == p))
            pts.push_back(p);
    };
    for (const auto& [x, y] : quarter)
        add(x, y);
    for (auto it = quarter.rbegin(); it != quarter.rend(); ++it)
        add(-it->first, it->second);
    for (const auto& [x, y] : quarter)
        add(-x, -y);
    for (auto it = quarter.rbegin(); it != quarter.rend(); ++it)
        add(it->first, -it->second);
    while (pts.size() > 1 && pts.back() == pts.front())
        pts.pop_back();
}

// The per-row extent of the pixels of a closed 1-pixel path, for the fill inside it.
class RowSpans {
public:
    // The extents go to the buffer, which the caller keeps.
    RowSpans(I64 top, I64 bottom, std::vector<std::pair<I64, I64>>& buffer)
        : m_top(top), m_spans(buffer) {
        m_spans.assign(size_t(std::max<I64>(bottom - top, 0)), kEmpty);
    }

    void Path(const std::vector<Point>& pts, bool bClosed) {
        const size_t n = pts.size();
        if (n == 1)
            Pixel(pts[0]);
        for (size_t i = 0; i + (bClosed ? 0 : 1) < n && n > 1; ++i) {
            const Point& a = pts[i];
            const Point& b = pts[(i + 1) % n];
            // A step to a neighbouring pixel, as most of a curve's are, has just its first.
            if (std::abs(b.x - a.x) <= 1 && std::abs(b.y - a.y) <= 1) {
                if (!(a == b))
                    Pixel(a);
                continue;
            }
            const Segment seg(a, b);
            for (I64 k = 0; k < seg.n; ++k)
                Pixel(seg.At(k));
        }
    }
    void Pixel(Point p) {
        const I64 i = p.y - m_top;
        if (i < 0 || i >= I64(m_spans.size()))
            return;
        auto& s = m_spans[size_t(i)];
        s.first = std::min(s.first, p.x);
        s.second = std::max(s.second, p.x);
    }
    void Fill(PixelSet& out) const {
        for (size_t i = 0; i < m_spans.size(); ++i)
            if (m_spans[i].first <= m_spans[i].second)
                out.Add(m_top + I64(i), m_spans[i].first, m_spans[i].second + 1);
    }

private:
    I64 m_top;
    std::vector<std::pair<I64, I64>>& m_spans;
    static constexpr std::pair<I64, I64> kEmpty{INT64_MAX, INT64_MIN};
};

// The pixels of GDI's filled ellipse w pixels across centred on the origin (w > 2), as runs
// relative to it; the box runs from -w/2 to w - w/2, so even widths lean up and left.
std::vector<Run> TipRuns(I64 w) {
    const Box box{-(w / 2), -(w / 2), w - w / 2, w - w / 2};
    PixelSet set(RECT{LONG(box.left), LONG(box.top), LONG(box.right), LONG(box.bottom)});
    EllipseWork work;
    EllipseVertices(box, work);
    RowSpans spans(box.top, box.bottom, work.spans);
    spans.Path(work.pts, true);
    spans.Fill(set);
    return set.Runs();
}

bool WideSegment(PixelSet& out, Point a, Point b, I64 w) {
    const RECT& rc = out.Clip();
    if (w > kMaxVertexBox) {
        // Wider than any picture: everything within reach of the segment.
        const I64 r = w / 2;
        const I64 left = std::min(a.x, b.x) - r, right = std::max(a.x, b.x) + r;
        const I64 top = std::min(a.y, b.y) - r, bottom = std::max(a.y, b.y) + r;
        for (I64 y = std::max<I64>(top, rc.top); y < std::min<I64>(bottom, rc.bottom); ++y)
            out.Add(y, left, right);
        return left <= rc.left && right >= rc.right && top <= rc.top && bottom >= rc.bottom;
    }
    // Nothing of a segment whose pen cannot reach the clip is worked out: the band's sides and
    // the tips lie at most w / 2 + 1 pixels from the segment.
    {
        const double hx = double(rc.right - rc.left) / 2, hy = double(rc.bottom - rc.top) / 2;
        const double cx = double(rc.left) + hx, cy = double(rc.top) + hy;
        const double ux = double(b.x - a.x), uy = double(b.y - a.y);
        const double len2 = ux * ux + uy * uy;
        double t = len2 > 0 ? ((cx - double(a.x)) * ux + (cy - double(a.y)) * uy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double d = std::hypot(double(a.x) + t * ux - cx, double(a.y) + t * uy - cy);
        if (d > double(w / 2 + 2) + std::hypot(hx, hy) + 1)
            return false;
    }
    // The band: a quadrilateral with the segment along its middle. The pen's width across the
    // segment, in its x and y parts (w |dy| / len and w |dx| / len), puts one side half a part
    // out, rounded, and the other half a part plus one out, rounded; which side is the wider
    // one turns with the direction, so the band is not the same from both ends. Level and
    // upright segments take a band exactly w pixels across, leaning up or left for even w.
    if (a.y == b.y) {
        for (I64 y = std::max<I64>(a.y - w / 2, rc.top);
             y < std::min<I64>(a.y - w / 2 + w, rc.bottom); ++y)
            out.Add(y, std::min(a.x, b.x), std::max(a.x, b.x));
    } else if (a.x == b.x) {
        for (I64 y = std::max<I64>(std::min(a.y, b.y), rc.top);
             y < std::min<I64>(std::max(a.y, b.y), rc.bottom); ++y)
            out.Add(y, a.x - w / 2, a.x - w / 2 + w);
    } else {
        const I64 dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::hypot(double(dx), double(dy));
        const double wx = double(w) * double(std::abs(dy)) / len;
        const double wy = double(w) * double(std::abs(dx)) / len;
        auto round = [](double v) { return I64(std::floor(v + 0.5)); };
        Point narrow{round(wx / 2), round(wy / 2)};
        Point wide{round((wx + 1) / 2), round((wy + 1) / 2)};
        if (dx < 0) {
            narrow.y = -narrow.y;
            wide.y = -wide.y;
        }
        if (dy < 0) {
            std::swap(narrow, wide);
            narrow.x = -narrow.x;
            wide.x = -wide.x;
        }
        const Point band[4] = {{a.x - narrow.x, a.y + narrow.y},
                               {a.x + wide.x, a.y - wide.y},
                               {b.x + wide.x, b.y - wide.y},
                               {b.x - narrow.x, b.y + narrow.y}};
        FillPolygon(out, band, 4);
    }
    // The tips: thread-local, so that a pen's shape is worked out once, for a few widths
    // at a time (a figure often mixes them).
    struct Tip {
        I64 w = 0;
        std::vector<Run> runs;
    };
    constexpr size_t kTips = 8;
    thread_local Tip tl_tips[kTips];
    Tip& tip = tl_tips[size_t(w) % kTips];
    if (tip.w != w) {
        if (w <= 2) {
            tip.runs.clear();
            for (I64 y = -(w / 2); y < w - w / 2; ++y)
                tip.runs.push_back(Run{int(y), int(-(w / 2)), int(w - w / 2)});
        } else {
            tip.runs = TipRuns(w);
        }
        tip.w = w;
    }
    // The tip's runs, one a row from the top, on the clip's rows only; a tip covers the clip
    // when its rows at the clip's top and bottom do (a row of an ellipse between two others
    // holds what both hold).
    const I64 nTop = tip.runs.empty() ? 0 : tip.runs.front().y;
    const I64 nRows = I64(tip.runs.size());
    auto row = [&](I64 y) -> const Run* {
        const I64 k = y - nTop;
        return k >= 0 && k < nRows ? &tip.runs[size_t(k)] : nullptr;
    };
    bool bCovered = false;
    for (const Point& p : {a, b}) {
        if (p.x + w < rc.left || p.x - w >= rc.right)
            continue;
        for (I64 y = std::max<I64>(rc.top, p.y + nTop);
             y < std::min<I64>(rc.bottom, p.y + nTop + nRows); ++y) {
            const Run& r = *row(y - p.y);
            out.Add(y, p.x + r.x0, p.x + r.x1);
        }
        auto holds = [&](I64 y) {
            const Run* r = row(y - p.y);
            return r && p.x + r->x0 <= rc.left && p.x + r->x1 >= rc.right;
        };
        bCovered = bCovered || (rc.top < rc.bottom && holds(rc.top) && holds(rc.bottom - 1));
    }
    return bCovered;
}

// --- arcs
//
// GDI chooses an arc's vertices on a ring of four mirrored copies of the walk's quarter, seen
// from the centre pixel (left + width / 2, top + height / 2): the quarter's offsets from that
// pixel, with their signs turned, stand for the vertices of the other quarters in the choice,
// although on the left half of a box of even width, and on the upper or lower half of one of
// even height, the vertices themselves lie one pixel further out. The ring starts at the
// right end of the middle row and runs in the drawing direction, each quarter in full, so
// that the vertices on an odd box's axes come twice. A radial chooses the first vertex at or
// after it in the ring's first half, the first one past it in the second half; the arc runs
// from the start radial's vertex up to the end radial's, that one left out, and when both
// choose the same vertex it is the whole ring. In a box two pixels across a start radial can
// choose the ring's very end, past the end radial's vertex at its beginning: that arc is empty.
class ArcRing {
public:
    // The quarter's offsets go to the buffer, which the caller keeps.
    ArcRing(const Box& b, bool bClockwise, std::vector<Dir>& buffer)
        : m_box(b), m_cx(b.left + (b.right - b.left) / 2), m_cy(b.top + (b.bottom - b.top) / 2),
          m_bClockwise(bClockwise), m_quarter(buffer) {
        m_quarter.clear();
        EllipseQuarter(b, [this](I64 X, I64 Y) { m_quarter.push_back(Dir{X / 2, Y / 2}); });
        m_n = I64(m_quarter.size());
    }

    I64 Size() const { return 4 * m_n; }

    // The ring position, in 0 .. Size(), that the radial through p chooses. The drawing
    // direction turns from x towards y: y points down for a clockwise arc, up otherwise.
    I64 Find(Point p) const {
        const I64 x = p.x - m_cx, y = m_bClockwise ? p.y - m_cy : m_cy - p.y;
        // The first quarter vertex whose angle passes (bStrict) or reaches the radial's,
        // both mirrored into the first quarter.
        auto first = [&](I64 rx, I64 ry, bool bStrict) {
            I64 i = 0;
            for (; i < m_n; ++i) {
                const I64 c = m_quarter[size_t(i)].x * ry - m_quarter[size_t(i)].y * rx;
                if (bStrict ? c < 0 : c <= 0)
                    break;
            }
            return i;
        };
        I64 j;
        if (y >= 0)
            j = x >= 0 ? first(x, y, false) : 2 * m_n - first(-x, y, true);
        else
            j = x >= 0 ? 4 * m_n - first(x, -y, false) : 2 * m_n + first(-x, -y, true);
        return j;
    }

    // The ring positions s <= j < e of the arc from the start radial to the end radial.
    std::pair<I64, I64> Span(Point start, Point end) const {
        const I64 s = Find(start);
        I64 e = Find(end);
        if (e <= s)
            e += Size();
        return {s, e};
    }

    // The vertex at a ring position.
    Point At(I64 j) const {
        j %= 4 * m_n;
        const I64 k = j / m_n, m = j % m_n;
        const Dir& q = m_quarter[size_t(k % 2 == 0 ? m : m_n - 1 - m)];
        const I64 w = m_box.right - m_box.left, h = m_box.bottom - m_box.top;
        const I64 x = (k == 0 || k == 3) ? m_cx + q.x : m_box.right - 1 - w / 2 - q.x;
        const bool bNear = k < 2; // the half the ring's y points into
        const bool bBelow = bNear == m_bClockwise;
        const I64 y = bBelow ? m_cy + q.y : m_box.bottom - 1 - h / 2 - q.y;
        return Point{x, y};
    }

private:
    Box m_box;
    I64 m_cx;
    I64 m_cy;
    bool m_bClockwise;
    std::vector<Dir>& m_quarter;
    I64 m_n = 0;
};

// The vertices of an arc of the ellipse in the drawing direction, without repeats, into arc;
// quarter is the buffer for the ring's quarter.
void ArcVertices(const Box& b, Point start, Point end, bool bClockwise, std::vector<Dir>& quarter,
                 std::vector<Point>& arc) {
    const ArcRing ring(b, bClockwise, quarter);
    arc.clear();
    if (ring.Size() == 0)
        return;
    const auto [s, e] = ring.Span(start, end);
    for (I64 j = s; j < e; ++j) {
        const Point p = ring.At(j);
        if (arc.empty() || !(arc.back() == p))
            arc.push_back(p);
    }
}

} // namespace

Box Normalised(Box b) {
    if (b.left > b.right)
        std::swap(b.left, b.right);
    if (b.top > b.bottom)
        std::swap(b.top, b.bottom);
    return b;
}

// --- PixelSet

void PixelSet::Normalise() {
    std::sort(m_runs.begin(), m_runs.end(),
              [](const Run& a, const Run& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    size_t n = 0;
    for (const Run& r : m_runs) {
        if (n > 0 && m_runs[n - 1].y == r.y && r.x0 <= m_runs[n - 1].x1)
            m_runs[n - 1].x1 = std::max(m_runs[n - 1].x1, r.x1);
        else
            m_runs[n++] = r;
    }
    m_runs.resize(n);
    m_bNormal = true;
}

bool PixelSet::Contains(int x, int y) {
    for (const Run& r : Runs())
        if (r.y == y && x >= r.x0 && x < r.x1)
            return true;
    return false;
}

// --- the drawing calls

std::vector<int> DashPattern(int nStyle, int nWidth, int nScale) {
    if (nWidth > 1)
        return {};
    std::vector<int> dashes;
    switch (nStyle) {
    case PS_DASH:
        dashes = {18, 6};
        break;
    case PS_DOT:
        dashes = {3, 3};
        break;
    case PS_DASHDOT:
        dashes = {9, 6, 3, 6};
        break;
    case PS_DASHDOTDOT:
        dashes = {9, 3, 3, 3, 3, 3};
        break;
    default:
        return {};
    }
    for (int& n : dashes)
        n *= std::max(nScale, 1);
    return dashes;
}

Style StyleOf(const DrawState& st, int nScale) {
    Style style;
    if (st.pen.lopnStyle != UINT(PS_NULL)) {
        const std::int64_t w = st.pen.lopnWidth.x;
        Pen pen;
        pen.nWidth = w < 1 ? 1 : int(std::min<std::int64_t>(w * nScale, kMaxPenWidth));
        pen.dashes = DashPattern(int(st.pen.lopnStyle), int(w), nScale);
        pen.bZoomed = nScale > 1 && w <= 1;
        style.pen = pen;
    }
    style.bInsideFrame = st.pen.lopnStyle == UINT(PS_INSIDEFRAME);
    style.bFill = st.brush.lbStyle != BS_NULL;
    style.bWinding = st.nPolyFillMode == WINDING;
    style.bClockwise = st.nArcDirection == AD_CLOCKWISE;
    return style;
}

namespace {

bool AllInRange(const Point* pts, int nCount) {
    for (int i = 0; i < nCount; ++i)
        if (!InRange(pts[i]))
            return false;
    return true;
}

// Strokes the path through the points with the pen, closed or open.
void StrokePath(PixelSet& out, const Pen& pen, const Point* pts, size_t n, bool bClosed,
                PixelSet* pGaps = nullptr, PixelSet* pLateGaps = nullptr) {
    Stroker stroker(out, pen, pGaps, pLateGaps);
    for (size_t i = 0; i + 1 < n; ++i)
        stroker.Line(pts[i], pts[i + 1]);
    if (bClosed && n > 1)
        stroker.Line(pts[n - 1], pts[0]);
    stroker.Finish();
}

// An inside-frame pen wider than 1 keeps its band inside the box: the path moves in by half
// the pen's width.
Box FrameBox(const Style& style, Box box) {
    if (!style.bInsideFrame || !style.pen || style.pen->nWidth <= 1)
        return box;
    const I64 w = style.pen->nWidth;
    box.left += w / 2;
    box.top += w / 2;
    box.right -= (w - 1) / 2;
    box.bottom -= (w - 1) / 2;
    return box;
}

// The distance from the point (x, y) to the ellipse of half axes a and b about the origin,
// found as the root of the foot point's equation by bisection, which converges whatever the
// point and the axes.
long double EllipseDistance(long double a, long double b, long double x, long double y) {
    x = std::fabs(x);
    y = std::fabs(y);
    if (a < b) {
        std::swap(a, b);
        std::swap(x, y);
    }
    if (b <= 0)
        return std::hypot(std::max<long double>(x - a, 0), y);
    if (y == 0) {
        // On the major axis: the foot is the axis' end, or off the axis when the point lies
        // near enough to the centre.
        const long double numer = a * x, denom = a * a - b * b;
        if (numer < denom) {
            const long double t = numer / denom;
            return std::hypot(a * t - x, b * std::sqrt(1 - t * t));
        }
        return std::fabs(x - a);
    }
    if (x == 0)
        return std::fabs(y - b);
    const long double z0 = x / a, z1 = y / b, g = z0 * z0 + z1 * z1 - 1;
    if (g == 0)
        return 0;
    const long double r0 = (a / b) * (a / b), n0 = r0 * z0;
    long double s0 = z1 - 1, s1 = g < 0 ? 0 : std::hypot(n0, z1) - 1, s = 0;
    for (int i = 0; i < 200; ++i) {
        s = (s0 + s1) / 2;
        if (s == s0 || s == s1)
            break;
        const long double q0 = n0 / (s + r0), q1 = z1 / (s + 1);
        const long double f = q0 * q0 + q1 * q1 - 1;
        if (f > 0)
            s0 = s;
        else if (f < 0)
            s1 = s;
        else
            break;
    }
    return std::hypot(r0 * x / (s + r0) - x, y / (s + 1) - y);
}

// A solid pen w pixels wide (w > 1) on an ellipse too large to list the vertices of covers the
// pixels of the clip whose centres lie within half its width of the ellipse through the
// centres of the outline's pixels, even widths leaning up and left. Worked out for each pixel
// of the clip within reach, so that neither the box nor the pen makes it cost more.
void WideLargeOutline(PixelSet& out, const EllipseRegion& region, I64 w) {
    const RECT& rc = out.Clip();
    const Box& b = region.GetBox();
    const long double r = (long double)w / 2;
    const long double lean = w % 2 ? 0 : 0.5L;
    const long double cx = (long double)region.CentreX2() / 2,
                      cy = (long double)region.CentreY2() / 2;
    const long double a = (long double)(region.Width() - 1) / 2;
    const long double bb = (long double)(region.Height() - 1) / 2;
    const I64 m = w / 2 + 1;
    for (I64 y = std::max<I64>(rc.top, b.top - m); y < std::min<I64>(rc.bottom, b.bottom + m);
         ++y) {
        const I64 x0 = std::max<I64>(rc.left, b.left - m);
        const I64 x1 = std::min<I64>(rc.right, b.right + m);
        I64 nRun = -1;
        for (I64 x = x0; x <= x1; ++x) {
            const bool bIn = x < x1 && EllipseDistance(a, bb, (long double)x + 0.5L + lean - cx,
                                                       (long double)y + 0.5L + lean - cy) <= r;
            if (bIn && nRun < 0)
                nRun = x;
            if (!bIn && nRun >= 0) {
                out.Add(y, nRun, x);
                nRun = -1;
            }
        }
    }
}

// The whole-ellipse drawing of boxes too large to list the vertices of: the pixels whose
// centres lie inside the inscribed ellipse, outlined by those with a side neighbour outside.
void LargeEllipse(Shape& shape, const RECT& rcClip, const Style& style, const Box& b) {
    const EllipseRegion region(b);
    if (style.bFill) {
        for (I64 y = std::max<I64>(b.top, rcClip.top); y < std::min<I64>(b.bottom, rcClip.bottom);
             ++y) {
            I64 x0, x1;
            if (region.Span(y, x0, x1))
                shape.fill.Add(y, x0, x1 + 1);
        }
    }
    if (!style.pen)
        return;
    if (style.pen->nWidth > 1 && style.pen->dashes.empty()) {
        WideLargeOutline(shape.outline, region, style.pen->nWidth);
        return;
    }
    const Reach reach(rcClip, &*style.pen);
    Stroker stroker(shape.outline, *style.pen);
    for (const Point& p : OutlinePixels(region, reach))
        stroker.Pixel(p);
}

// A rectangle's path and fill in a normalised box, after FrameBox.
void RectangleShape(Shape& shape, const RECT& rcClip, const Style& style, const Box& box) {
    if (box.right <= box.left || box.bottom <= box.top)
        return;
    // The path runs counterclockwise from the top-right corner, where a dash pattern starts.
    const Point corners[4] = {{box.right - 1, box.top},
                              {box.left, box.top},
                              {box.left, box.bottom - 1},
                              {box.right - 1, box.bottom - 1}};
    if (style.bFill && !style.pen) {
        FillPolygon(shape.fill, corners, 4);
    } else if (style.bFill) {
        // Inside the outline only, which shows through the gaps of a dashed pen.
        for (I64 y = std::max<I64>(box.top + 1, rcClip.top);
             y < std::min<I64>(box.bottom - 1, rcClip.bottom); ++y)
            shape.fill.Add(y, box.left + 1, box.right - 1);
    }
    if (style.pen)
        StrokePath(shape.outline, *style.pen, corners, 4, true, &shape.gaps, &shape.lateGaps);
}

// An arc, pie or chord: the arc's vertices, closed through the centre pixel for a pie and
// straight across for a chord.
enum class ArcKind { Arc, Pie, Chord };

void ArcShape(Shape& shape, const RECT& rcClip, const Style& style, Box box, Point start, Point end,
              ArcKind kind) {
    shape.Reset(rcClip);
    if (!InRange(box) || !InRange(start) || !InRange(end))
        return;
    const Box b = FrameBox(style, Normalised(box));
    if (b.right - b.left < 1 || b.bottom - b.top < 1 || !ListsVertices(b))
        return;
    // Kept between calls for their buffers.
    thread_local std::vector<Dir> tl_quarter;
    thread_local std::vector<Point> tl_pts;
    std::vector<Point>& pts = tl_pts;
    ArcVertices(b, start, end, style.bClockwise, tl_quarter, pts);
    if (kind == ArcKind::Arc) {
        if (style.pen)
            StrokePath(shape.outline, *style.pen, pts.data(), pts.size(), false, &shape.gaps,
                       &shape.lateGaps);
        return;
    }
    if (kind == ArcKind::Pie)
        pts.push_back(Point{b.left + (b.right - b.left) / 2, b.top + (b.bottom - b.top) / 2});
    if (style.pen)
        StrokePath(shape.outline, *style.pen, pts.data(), pts.size(), true, &shape.gaps,
                   &shape.lateGaps);
    if (style.bFill) {
        FillPolygon(shape.fill, pts.data(), int(pts.size()));
    }
}

} // namespace

void Line(Shape& shape, const RECT& rcClip, const Style& style, Point from, Point to) {
    shape.Reset(rcClip);
    if (!style.pen || !InRange(from) || !InRange(to))
        return;
    Stroker(shape.outline, *style.pen, &shape.gaps).Line(from, to);
}

void Polyline(Shape& shape, const RECT& rcClip, const Style& style, const Point* pts, int nCount) {
    shape.Reset(rcClip);
    if (!style.pen || !pts || nCount < 2 || !AllInRange(pts, nCount))
        return;
    StrokePath(shape.outline, *style.pen, pts, size_t(nCount), false, &shape.gaps, &shape.lateGaps);
}

void Rectangle(Shape& shape, const RECT& rcClip, const Style& style, Box box) {
    shape.Reset(rcClip);
    if (!InRange(box))
        return;
    RectangleShape(shape, rcClip, style, FrameBox(style, Normalised(box)));
}

void Ellipse(Shape& shape, const RECT& rcClip, const Style& style, Box box) {
    shape.Reset(rcClip);
    if (!InRange(box))
        return;
    const Box b = FrameBox(style, Normalised(box));
    // Boxes of 2 pixels or less across are drawn as rectangles.
    if (b.right - b.left <= 2 || b.bottom - b.top <= 2)
        return RectangleShape(shape, rcClip, style, b);
    if (!ListsVertices(b))
        return LargeEllipse(shape, rcClip, style, b);
    // Kept between calls for their buffers.
    thread_local EllipseWork tl_work;
    EllipseVertices(b, tl_work);
    const std::vector<Point>& pts = tl_work.pts;
    if (style.pen)
        StrokePath(shape.outline, *style.pen, pts.data(), pts.size(), true, &shape.gaps,
                   &shape.lateGaps);
    if (style.bFill) {
        RowSpans spans(std::max<I64>(b.top, rcClip.top), std::min<I64>(b.bottom, rcClip.bottom),
                       tl_work.spans);
        spans.Path(pts, true);
        spans.Fill(shape.fill);
    }
}

void Polygon(Shape& shape, const RECT& rcClip, const Style& style, const Point* pts, int nCount) {
    shape.Reset(rcClip);
    if (!pts || nCount < 2 || !AllInRange(pts, nCount))
        return;
    if (style.pen)
        StrokePath(shape.outline, *style.pen, pts, size_t(nCount), true, &shape.gaps,
                   &shape.lateGaps);
    if (style.bFill) {
        FillPolygon(shape.fill, pts, nCount, style.bWinding);
    }
}

void Arc(Shape& shape, const RECT& rcClip, const Style& style, Box box, Point start, Point end) {
    // An arc is not filled: ArcShape takes only its pen from the style.
    return ArcShape(shape, rcClip, style, box, start, end, ArcKind::Arc);
}

void Pie(Shape& shape, const RECT& rcClip, const Style& style, Box box, Point start, Point end) {
    return ArcShape(shape, rcClip, style, box, start, end, ArcKind::Pie);
}

void Chord(Shape& shape, const RECT& rcClip, const Style& style, Box box, Point start, Point end) {
    return ArcShape(shape, rcClip, style, box, start, end, ArcKind::Chord);
}

ArcSweep SweepOf(Box box, Point start, Point end, bool bClockwise) {
    const Box b = Normalised(box);
    const I64 cx = b.left + (b.right - b.left) / 2, cy = b.top + (b.bottom - b.top) / 2;
    // The radials from the centre pixel, y up; one through the centre points along x.
    auto radial = [&](Point p) {
        const Dir d{p.x - cx, cy - p.y};
        return d.x == 0 && d.y == 0 ? Dir{1, 0} : d;
    };
    const Dir s = radial(start), e = radial(end);
    bool bFull = Cross(s, e) == 0 && Dot(s, e) > 0;
    if (b.right - b.left >= 1 && b.bottom - b.top >= 1 && ListsVertices(b)) {
        thread_local std::vector<Dir> tl_quarter;
        const ArcRing ring(b, bClockwise, tl_quarter);
        const auto [s0, e0] = ring.Span(start, end);
        bFull = ring.Size() > 0 && e0 - s0 == ring.Size();
    }
    const double w = double(b.right - b.left), h = double(b.bottom - b.top);
    // The parameter angles where the radials meet the ellipse, counterclockwise.
    auto angle = [&](Dir d) {
        return std::atan2(double(d.y) * w, double(d.x) * h) * 180 / std::numbers::pi;
    };
    const double a0 = angle(s);
    double sweep = 360;
    if (!bFull) {
        const double d = bClockwise ? a0 - angle(e) : angle(e) - a0;
        sweep = std::fmod(d + 720, 360);
        if (sweep == 0)
            sweep = 360;
    }
    return ArcSweep{a0, bClockwise ? -sweep : sweep, bFull};
}

Hatched Hatch(PixelSet& fill, int nHatch) {
    Hatched h(fill.Clip());
    // The 8 by 8 patterns, fixed to the device's origin.
    auto line = [nHatch](I64 x, I64 y) {
        const I64 u = x & 7, v = y & 7;
        switch (nHatch) {
        case HS_HORIZONTAL:
            return v == 3;
        case HS_VERTICAL:
            return u == 4;
        case HS_FDIAGONAL:
            return u == v;
        case HS_BDIAGONAL:
            return ((u + v) & 7) == 7;
        case HS_CROSS:
            return u == 4 || v == 3;
        case HS_DIAGCROSS:
            return u == v || ((u + v) & 7) == 7;
        default:
            return true;
        }
    };
    for (const Run& r : fill.Runs())
        for (I64 x = r.x0; x < r.x1; ++x)
            (line(x, r.y) ? h.lines : h.gaps).AddPixel(x, r.y);
    return h;
}

void Fill(PixelSet& set, const RECT& rcClip, Box box) {
    set.Reset(rcClip);
    if (box.right <= box.left)
        return;
    for (I64 y = std::max<I64>(box.top, rcClip.top); y < std::min<I64>(box.bottom, rcClip.bottom);
         ++y)
        set.Add(y, box.left, box.right);
}

void Frame(PixelSet& set, const RECT& rcClip, Box box, int nThickness) {
    set.Reset(rcClip);
    if (box.right <= box.left || box.bottom <= box.top || nThickness <= 0)
        return;
    const I64 t = nThickness;
    for (I64 y = std::max<I64>(box.top, rcClip.top); y < std::min<I64>(box.bottom, rcClip.bottom);
         ++y) {
        if (y < box.top + t || y >= box.bottom - t) {
            set.Add(y, box.left, box.right);
        } else {
            set.Add(y, box.left, std::min(box.left + t, box.right));
            set.Add(y, std::max(box.right - t, box.left), box.right);
        }
    }
}

void FocusDots(PixelSet& set, const RECT& rcClip, Box box) {
    set.Reset(rcClip);
    if (box.right <= box.left || box.bottom <= box.top)
        return;
    auto dot = [&](I64 x, I64 y) {
        if (((x + y) & 1) == 0)
            set.AddPixel(x, y);
    };
    const I64 x0 = std::max<I64>(box.left, rcClip.left - 1);
    const I64 x1 = std::min<I64>(box.right, rcClip.right + 1);
    const I64 y0 = std::max<I64>(box.top, rcClip.top - 1);
    const I64 y1 = std::min<I64>(box.bottom, rcClip.bottom + 1);
    for (I64 x = x0; x < x1; ++x) {
        dot(x, box.top);
        dot(x, box.bottom - 1);
    }
    for (I64 y = y0; y < y1; ++y) {
        dot(box.left, y);
        dot(box.right - 1, y);
    }
}

} // namespace pelmora::gdi
