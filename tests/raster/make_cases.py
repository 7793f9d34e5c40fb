#!/usr/bin/env python3
"""Writes the reference cases of the raster tests: one GDI call list per case, in the command
language of gdi-render, as cases/NAME.txt. regen.sh renders each with real GDI into NAME.png.

Every case starts with a line '# size W H' that gives the picture's size."""
import math
import os
import sys

CASES = []


def case(name, w, h, *lines):
    CASES.append((name, w, h, list(lines)))


def poly(kind, pts):
    return "%s %d %s" % (kind, len(pts), " ".join("%d %d" % p for p in pts))


# --- lines: all octants from a centre, shallow and steep, both directions
ends = [(35, 20), (35, 26), (35, 35), (26, 35), (20, 35), (14, 35), (5, 35), (5, 26),
        (5, 20), (5, 14), (5, 5), (14, 5), (20, 5), (26, 5), (35, 5), (35, 14)]
for i, (x, y) in enumerate(ends):
    case("line_octant_%02d" % i, 40, 40, "moveto 20 20", "lineto %d %d" % (x, y))
    case("line_octant_%02d_reversed" % i, 40, 40, "moveto %d %d" % (x, y), "lineto 20 20")
case("line_shallow", 64, 16, "moveto 2 3", "lineto 60 7", "moveto 60 10", "lineto 2 13")
case("line_steep", 16, 64, "moveto 3 2", "lineto 7 60", "moveto 10 60", "lineto 13 2")
# exact paths through the middle of a pixel step: which pixel does the tie take
ties = [((0, 0), (4, 1)), ((0, 0), (1, 4)), ((0, 0), (6, 3)), ((0, 0), (3, 6)),
        ((0, 0), (8, 2)), ((0, 0), (2, 8)), ((0, 0), (10, 5))]
for k, (a, b) in enumerate(ties):
    for sx, sy, tag in ((1, 1, "se"), (-1, 1, "sw"), (1, -1, "ne"), (-1, -1, "nw")):
        p = (12 + sx * a[0], 12 + sy * a[1])
        q = (12 + sx * b[0], 12 + sy * b[1])
        name = "line_tie_%d_%d_%s" % (b[0], b[1], tag)
        case(name, 24, 24, "moveto %d %d" % p, "lineto %d %d" % q)
        case(name + "_reversed", 24, 24, "moveto %d %d" % q, "lineto %d %d" % p)
case("line_zero_length_and_one_pixel", 16, 8, "moveto 3 3", "lineto 3 3", "moveto 6 3",
     "lineto 7 3")
case("line_closed_square", 16, 16, "moveto 2 2", "lineto 12 2", "lineto 12 12", "lineto 2 12",
     "lineto 2 2")

# --- rectangles
case("rect_normalised", 16, 16, "brush solid 0x0000FF", "rectangle 2 2 12 12")
case("rect_unnormalised", 16, 16, "brush solid 0x0000FF", "rectangle 12 12 2 2")
case("rect_unnormalised_x", 16, 16, "brush solid 0x0000FF", "rectangle 12 2 2 12")
case("rect_1x1", 8, 8, "brush solid 0x0000FF", "rectangle 3 3 4 4")
case("rect_2x2", 8, 8, "brush solid 0x0000FF", "rectangle 3 3 5 5")
case("rect_3x3", 8, 8, "brush solid 0x0000FF", "rectangle 3 3 6 6")
case("rect_thin", 24, 8, "brush solid 0x0000FF", "rectangle 2 2 20 3", "rectangle 2 5 20 7",
     "rectangle 22 0 23 8")
case("rect_empty", 8, 8, "brush solid 0x0000FF", "rectangle 2 2 2 6", "rectangle 2 2 6 2")
case("rect_null_pen", 16, 16, "pen null 1 0", "brush solid 0x0000FF", "rectangle 2 2 12 12")
case("rect_null_brush", 16, 16, "brush null", "rectangle 2 2 12 12")
case("rect_white_brush_on_black", 16, 16, "clear 0x000000", "pen solid 1 0x0000FF",
     "brush white", "rectangle 2 2 12 12")

# --- ellipses
sizes = [(1, 1), (2, 2), (3, 3), (4, 4), (5, 5), (6, 6), (7, 7), (8, 8), (9, 9), (10, 10),
         (11, 11), (12, 12), (15, 15), (16, 16), (20, 20), (21, 21), (31, 31), (40, 40),
         (57, 57), (100, 100), (5, 3), (3, 5), (10, 4), (4, 10), (20, 6), (6, 20), (30, 11),
         (11, 30), (40, 3), (60, 5), (60, 2), (2, 40), (13, 7), (7, 13), (80, 47), (47, 80),
         (7, 4), (21, 4), (19, 10), (4, 36),
         # where the walk's error lands exactly on the step's threshold: the tie decides
         (4, 7), (10, 19), (18, 35), (35, 18)]
# Left out, because Wine's GDI is unreliable there (gdi-render refuses such calls): the fill of
# an ellipse W >= 3 wide and H >= 2 (W - 1)^2 tall (3x8, 4x18, ...), whose top and bottom rows
# come out as garbage, and arcs, pies and chords drawn with an inside-frame pen wider than their
# box, which corrupt its heap. Tall ellipses that reach the first are drawn without a brush.
# Kept, because they are deterministic: a tall narrow ellipse's outline stopping short of its
# top and bottom (4x10, 6x20) and boxes 2 pixels or less across drawn as rectangles.
for w, h in sizes:
    tall_defect = w >= 3 and h >= 2 * (w - 1) ** 2
    brush = "brush null" if tall_defect else "brush solid 0x0000FF"
    case("ellipse_%dx%d" % (w, h), w + 4, h + 4, brush, "ellipse 2 2 %d %d" % (2 + w, 2 + h))
for w, h in [(10, 10), (9, 9), (20, 12), (13, 30)]:
    case("ellipse_%dx%d_null_pen" % (w, h), w + 4, h + 4, "pen null 1 0", "brush solid 0x0000FF",
         "ellipse 2 2 %d %d" % (2 + w, 2 + h))
case("ellipse_unnormalised", 24, 24, "brush solid 0x0000FF", "ellipse 20 18 3 2")

# --- arcs, pies, chords: start and end in every quadrant, equal, at the centre, both ways
B = (4, 4, 35, 30)  # 31 x 26
cx2, cy2 = B[0] + B[2], B[1] + B[3]
dirs = {"e": (40, 17), "ne": (38, 0), "n": (19, 0), "nw": (0, 2), "w": (0, 17), "sw": (1, 34),
        "s": (20, 34), "se": (39, 33)}
pairs = [("e", "n"), ("n", "e"), ("ne", "sw"), ("sw", "ne"), ("nw", "se"), ("w", "s"),
         ("s", "nw"), ("se", "ne"), ("ne", "nw"), ("e", "e"), ("nw", "nw")]
for kind in ("arc", "pie", "chord"):
    pre = [] if kind == "arc" else ["brush solid 0x00FF00"]
    for s, e in pairs:
        for d in ("ccw", "cw"):
            xs, ys = dirs[s]
            xe, ye = dirs[e]
            case("%s_%s_%s_%s" % (kind, s, e, d), 40, 36, *pre, "arcdir %s" % d,
                 "%s %d %d %d %d %d %d %d %d" % ((kind,) + B + (xs, ys, xe, ye)))
    case("%s_start_at_centre" % kind, 40, 36, *pre,
         "%s %d %d %d %d %d %d %d %d" % ((kind,) + B + (19, 17, 19, 0)))
    case("%s_end_at_centre" % kind, 40, 36, *pre,
         "%s %d %d %d %d %d %d %d %d" % ((kind,) + B + (40, 17, 19, 17)))
    case("%s_round_quarter" % kind, 24, 24, *pre, "%s 0 0 21 21 21 10 10 0" % kind)
    case("%s_small" % kind, 12, 12, *pre, "%s 2 2 9 8 9 2 2 2" % kind)
    case("%s_flat" % kind, 48, 16, *pre, "%s 2 2 46 12 46 7 2 2" % kind)
case("arc_top_half_of_20", 24, 24, "arc 0 0 20 20 10 10 10 0")
case("arc_complementary_pair", 24, 24, "arc 0 0 21 21 21 10 10 0", "pen solid 1 0x0000FF",
     "arc 0 0 21 21 10 0 21 10")

# which vertex a radial through a vertex takes, on both halves of odd and even boxes
for d in ("ccw", "cw"):
    case("arc_ends_on_axis_vertices_%s" % d, 52, 28, "arcdir %s" % d,
         "arc 2 2 13 13 13 7 7 2", "arc 2 15 13 26 7 15 2 20", "arc 15 2 26 13 15 7 20 12",
         "arc 15 15 26 26 20 26 26 20", "arc 28 2 38 12 38 7 33 2", "arc 28 14 38 24 33 14 28 19",
         "arc 40 2 50 12 40 7 45 12", "arc 40 14 50 24 45 24 50 19")
# radials that fall between the same two vertices: the whole ring, open where they are
case("pie_radials_between_two_vertices", 40, 20, "brush solid 0x00FF00",
     "pie 2 2 17 15 0 0 1 1", "arcdir cw", "pie 21 2 36 15 19 0 20 1")
# boxes two pixels or less across, whose walk has a single vertex per quarter or stops at once
case("arc_pie_chord_thin_boxes", 48, 24, "brush solid 0x00FF00", "arc 2 2 4 9 5 5 5 5",
     "arc 6 2 13 4 9 0 9 9", "pie 15 2 17 4 20 -1 20 8", "chord 19 2 21 4 22 5 20 3",
     "chord 23 2 28 3 20 0 20 0", "pie 2 12 4 19 7 12 3 15", "pie 6 12 13 14 10 10 2 16",
     "arcdir cw", "chord 15 12 17 19 15 12 20 20", "arc 19 12 26 14 19 12 30 14")
# a flat box whose walk steps up on a tie
case("arc_pie_flat_7x4", 28, 10, "brush solid 0x00FF00", "arc 2 2 9 6 9 4 2 4",
     "pie 11 2 18 6 18 2 11 6", "chord 20 2 27 6 27 6 20 2")

# --- polygons and polylines
star = [(20, 2), (31, 36), (2, 14), (38, 14), (9, 36)]
for mode in ("alternate", "winding"):
    case("polygon_star_%s" % mode, 40, 40, "brush solid 0x0000FF", "fillmode %s" % mode,
         poly("polygon", star))
    case("polygon_star_%s_null_pen" % mode, 40, 40, "pen null 1 0", "brush solid 0x0000FF",
         "fillmode %s" % mode, poly("polygon", star))
    case("polygon_bowtie_%s" % mode, 32, 24, "brush solid 0x0000FF", "fillmode %s" % mode,
         poly("polygon", [(2, 2), (28, 20), (28, 2), (2, 20)]))
    case("polygon_double_loop_%s" % mode, 40, 40, "brush solid 0x0000FF", "fillmode %s" % mode,
         poly("polygon", [(4, 4), (34, 4), (34, 34), (10, 34), (10, 10), (28, 10), (28, 28),
                          (4, 28)]))
case("polygon_triangle", 32, 32, "brush solid 0x0000FF", poly("polygon", [(3, 28), (16, 2), (29, 20)]))
case("polygon_square_null_pen", 16, 16, "pen null 1 0", "brush solid 0x0000FF",
     poly("polygon", [(2, 2), (12, 2), (12, 12), (2, 12)]))
case("polygon_collinear", 32, 16, "brush solid 0x0000FF",
     poly("polygon", [(2, 2), (10, 2), (20, 2), (28, 2), (28, 12), (15, 12), (2, 12)]))
case("polygon_degenerate_line", 32, 16, "brush solid 0x0000FF",
     poly("polygon", [(2, 2), (28, 12)]), poly("polygon", [(2, 12), (15, 8), (28, 4)]))
case("polygon_one_point", 8, 8, "brush solid 0x0000FF", poly("polygon", [(3, 3), (3, 3), (3, 3)]))
case("polygon_concave", 40, 32, "brush solid 0x0000FF",
     poly("polygon", [(2, 2), (37, 5), (20, 14), (35, 29), (5, 25), (12, 14)]))
case("polyline_open", 40, 32, poly("polyline", [(2, 2), (37, 5), (20, 14), (35, 29), (5, 25)]))
case("polyline_self_crossing", 32, 24, poly("polyline", [(2, 2), (28, 20), (28, 2), (2, 20)]))
case("polyline_closed", 16, 16, poly("polyline", [(2, 2), (12, 2), (12, 12), (2, 12), (2, 2)]))
case("polyline_degenerate", 16, 8, poly("polyline", [(3, 3), (3, 3)]),
     poly("polyline", [(6, 3), (12, 3), (6, 3)]))

# --- pens
styles = ["solid", "dash", "dot", "dashdot", "dashdotdot", "null"]
for st in styles:
    case("pen_%s_lines" % st, 72, 40, "pen %s 1 0x000000" % st, "moveto 2 2", "lineto 70 2",
         "moveto 2 6", "lineto 70 20", "moveto 2 10", "lineto 12 38", "moveto 70 38",
         "lineto 2 24")
    case("pen_%s_rectangle" % st, 40, 32, "pen %s 1 0x000000" % st, "brush solid 0x0000FF",
         "rectangle 2 2 38 30")
    case("pen_%s_ellipse" % st, 44, 36, "pen %s 1 0x000000" % st, "brush null",
         "ellipse 2 2 42 34")
    case("pen_%s_arc" % st, 44, 36, "pen %s 1 0x000000" % st, "arc 2 2 42 34 42 2 2 30")
for wd in range(0, 7):
    case("pen_solid_width_%d_lines" % wd, 48, 40, "pen solid %d 0x000000" % wd, "moveto 4 4",
         "lineto 40 4", "moveto 4 10", "lineto 40 22", "moveto 4 16", "lineto 10 36",
         "moveto 30 36", "lineto 44 28")
    case("pen_solid_width_%d_rectangle" % wd, 32, 32, "pen solid %d 0x000000" % wd,
         "brush solid 0x0000FF", "rectangle 6 6 26 24")
    case("pen_solid_width_%d_ellipse" % wd, 36, 32, "pen solid %d 0x000000" % wd,
         "brush solid 0x0000FF", "ellipse 5 5 31 27")
    case("pen_solid_width_%d_polyline" % wd, 40, 32, "pen solid %d 0x000000" % wd,
         poly("polyline", [(4, 4), (34, 8), (12, 18), (30, 28)]))
    case("pen_solid_width_%d_pie" % wd, 40, 36, "pen solid %d 0x000000" % wd,
         "brush solid 0x00FF00", "pie 5 5 35 31 35 8 5 8")
# wide bands in every direction, each way round: the rounding of the band's sides turns with
# the direction, so the two ends of a segment may not swap
steps = [-9, -5, -2, 0, 2, 5, 9]
fan = [(dx, dy) for dy in steps for dx in steps if (dx, dy) != (0, 0)]
for wd in range(2, 7):
    cell = 16 + wd
    calls = ["pen solid %d 0x000000" % wd]
    for i, (dx, dy) in enumerate(fan):
        x, y = (i % 8) * cell + cell // 2 - dx // 2, (i // 8) * cell + cell // 2 - dy // 2
        calls += ["moveto %d %d" % (x, y), "lineto %d %d" % (x + dx, y + dy)]
    case("pen_solid_width_%d_directions" % wd, 8 * cell, 6 * cell, *calls)
# a pen far wider than its figures' details: caps, joins and the fill left inside
case("pen_solid_width_13_shapes", 160, 120, "pen solid 13 0x000000", "brush solid 0x0000FF",
     "ellipse 12 10 70 52", "rectangle 90 10 148 50", "moveto 14 80", "lineto 40 108",
     poly("polyline", [(60, 108), (70, 70), (100, 100), (150, 74)]))
# wide pens on curved paths of many short segments, each vertex a round join
for wd in (3, 4):
    case("pen_solid_width_%d_arc_chord_pie" % wd, 112, 36, "pen solid %d 0x000000" % wd,
         "brush solid 0x00FF00", "arc 4 4 35 30 40 17 19 0", "chord 40 4 71 30 76 17 55 0",
         "arcdir cw", "pie 76 4 107 30 110 0 73 34")
for wd in (2, 3):
    for st in ("dash", "dot"):
        case("pen_%s_width_%d" % (st, wd), 64, 32, "pen %s %d 0x000000" % (st, wd),
             "moveto 4 4", "lineto 60 4", "moveto 4 10", "lineto 60 28")
for wd in (1, 3, 4):
    case("pen_insideframe_width_%d" % wd, 56, 24, "pen insideframe %d 0x000000" % wd,
         "brush solid 0x0000FF", "rectangle 3 3 23 21", "ellipse 28 3 52 21")
for wd in (3, 4):
    case("pen_insideframe_width_%d_arcs" % wd, 120, 40, "pen insideframe %d 0x000000" % wd,
         "brush solid 0x0000FF", "arc 4 4 35 30 40 17 19 0", "chord 40 4 71 30 76 17 55 0",
         "pie 76 4 114 36 124 20 95 0")
case("pen_dash_polyline_across_segments", 64, 40, "pen dash 1 0x000000",
     poly("polyline", [(2, 2), (14, 2), (14, 20), (40, 20), (40, 4), (62, 38)]))
case("pen_dot_polyline_across_segments", 40, 24, "pen dot 1 0x000000",
     poly("polyline", [(2, 2), (7, 2), (7, 9), (20, 9), (20, 3), (37, 20)]))
case("pen_dash_lineto_chain", 64, 24, "pen dash 1 0x000000", "moveto 2 2", "lineto 20 2",
     "lineto 20 14", "lineto 60 14")
case("pen_dash_figure_after_figure", 64, 32, "pen dash 1 0x000000", "moveto 2 2",
     "lineto 13 2", "moveto 2 6", "lineto 60 6", "brush null", "rectangle 2 10 21 30",
     "rectangle 30 10 45 30")
case("pen_dot_gaps_opaque_and_transparent", 40, 24, "clear 0x808080", "pen dot 1 0x000000",
     "moveto 2 2", "lineto 38 2", "bkcolor 0x00FFFF", "brush null", "rectangle 2 5 38 12",
     "bkmode transparent", "moveto 2 16", "lineto 38 20")
# a path that runs back over itself: a later gap covers an earlier dot when opaque
case("pen_dot_gap_over_dot", 40, 20, "clear 0x808080", "pen dot 1 0x000000",
     poly("polyline", [(2, 2), (31, 2), (2, 2)]), "bkcolor 0x00FFFF",
     poly("polyline", [(2, 6), (31, 6), (31, 12), (2, 6)]), "bkmode transparent",
     poly("polyline", [(2, 16), (31, 16), (2, 16)]))
case("pen_dot_ellipse_filled", 44, 36, "pen dot 1 0x000000", "brush solid 0x0000FF",
     "ellipse 2 2 42 34")
# transparent: an ellipse's fill covers its path, and shows in the gaps
case("pen_dash_ellipse_filled_transparent", 44, 36, "clear 0x808080", "bkmode transparent",
     "pen dash 1 0x000000", "brush solid 0x0000FF", "ellipse 2 2 42 34")
# the same for ellipses of many sizes and both parities, under dots, whose gaps are many
sizes = [(5, 5), (5, 12), (6, 9), (7, 7), (8, 5), (9, 16), (10, 19), (12, 7), (13, 13),
         (16, 11), (19, 23), (23, 14), (24, 24), (31, 18)]
cells, x, y, row = [], 2, 2, 0
for w, h in sizes:
    if x + w > 94:
        x, y, row = 2, y + row + 3, 0
    cells.append("ellipse %d %d %d %d" % (x, y, x + w, y + h))
    x, row = x + w + 3, max(row, h)
case("pen_dot_ellipses_filled_transparent", 96, y + row + 2, "clear 0x808080",
     "bkmode transparent", "pen dot 1 0x000000", "brush solid 0x0000FF", *cells)
case("pen_dot_pie_filled_transparent", 44, 36, "clear 0x808080", "bkmode transparent",
     "pen dot 1 0x000000", "brush solid 0x0000FF", "pie 2 2 42 34 42 2 2 30")
case("pen_dot_chord_filled_transparent", 44, 36, "clear 0x808080", "bkmode transparent",
     "pen dot 1 0x000000", "brush solid 0x0000FF", "chord 2 2 42 34 42 30 2 6")
case("pen_dot_polygon_filled_transparent", 40, 40, "clear 0x808080", "bkmode transparent",
     "pen dot 1 0x000000", "brush solid 0x0000FF", poly("polygon", star))
case("pen_dashdot_polygon_winding_transparent", 40, 40, "clear 0x808080",
     "bkmode transparent", "fillmode winding", "pen dashdot 1 0x000000",
     "brush solid 0x00FF00", poly("polygon", star))
case("pen_dot_rectangle_filled_transparent", 40, 30, "clear 0x808080", "bkmode transparent",
     "pen dot 1 0x000000", "brush solid 0x0000FF", "rectangle 3 3 37 27")
case("pen_dash_pie_filled", 44, 36, "pen dash 1 0x000000", "brush solid 0x0000FF",
     "pie 2 2 42 34 42 2 2 30")
case("pen_dot_polygon_filled", 40, 40, "pen dot 1 0x000000", "brush solid 0x0000FF",
     poly("polygon", star))
case("pen_dashdot_polygon", 40, 40, "pen dashdot 1 0x000000", "brush null",
     poly("polygon", star))

# --- brushes
case("brush_solid", 16, 16, "brush solid 0x00FF00", "rectangle 2 2 14 14")
case("brush_white", 16, 16, "clear 0x808080", "brush white", "rectangle 2 2 14 14")
case("brush_black", 16, 16, "pen solid 1 0x0000FF", "brush black", "ellipse 2 2 14 14")
case("brush_null", 16, 16, "clear 0x808080", "brush null", "rectangle 2 2 14 14")
for i, hs in enumerate(["horizontal", "vertical", "fdiagonal", "bdiagonal", "cross",
                        "diagcross"]):
    case("brush_hatch_%s" % hs, 40, 32, "brush hatch %d 0x0000FF" % i, "rectangle 3 2 37 30")
case("brush_hatch_transparent", 40, 32, "clear 0x808080", "bkmode transparent",
     "brush hatch 5 0x0000FF", "ellipse 3 2 37 30")
case("brush_hatch_bkcolor", 40, 32, "bkcolor 0x00FFFF", "brush hatch 4 0xFF0000",
     poly("polygon", [(2, 2), (37, 8), (20, 30)]))

# --- small pictures that the Qt target's own tests show as text
case("small_ellipse_10", 12, 12, "brush solid 0x0000FF", "ellipse 0 0 10 10")
case("small_ellipse_10_hollow", 12, 12, "brush null", "ellipse 0 0 10 10")
for i, q in enumerate(["10 5 5 0", "5 0 0 5", "0 5 5 10", "5 10 10 5", "5 0 10 5"]):
    case("small_arc_10_%d" % i, 12, 12, "arc 0 0 10 10 " + q)
case("small_arc_10_same_radial", 12, 12, "arc 0 0 10 10 7 5 30 5")
case("small_pie_10", 12, 12, "brush solid 0x0000FF", "pie 0 0 10 10 10 5 5 0")
case("small_pie_16x8", 17, 9, "brush solid 0x0000FF", "pie 0 0 16 8 0 4 8 8")
case("small_dot_rectangle_11", 12, 12, "pen dot 1 0", "brush null", "rectangle 0 0 11 11")


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
    os.makedirs(out, exist_ok=True)
    names = set()
    for name, w, h, lines in CASES:
        if name in names:
            sys.exit("duplicate case " + name)
        names.add(name)
        with open(os.path.join(out, name + ".txt"), "w") as f:
            f.write("# size %d %d\n" % (w, h))
            f.write("\n".join(lines) + "\n")
    print(len(CASES), "cases")


if __name__ == "__main__":
    main()
