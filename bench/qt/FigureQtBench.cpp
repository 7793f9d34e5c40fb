// Drawing the sheet of the drawing benchmarks (600 placed figures of the example library in
// one to three colour groups, unrotated) on a QPainter over a QImage, with GDI's exact pixels
// and with smooth drawing. The baseline draws the very shapes that the library's drawing records
// (the same lines, boxes, ellipses, arcs, pies and polygons with the same pens and brushes)
// straight with QPainter, as a host that knew them in advance would.
#include "BenchSupport.h"

#include <pelmora/Qt.h>
#include <pelmora/Testing.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// 600 figures in 25 columns make 24 rows, so the image is 1200 by 1152 pixels. The height rounds
// the row count up, so a 601st figure would get a row of its own.
constexpr int kPlaced = 600;
constexpr int kColumns = 25;
constexpr int kSpacing = 48;
constexpr int kWidth = kColumns * kSpacing;
constexpr int kHeight = (kPlaced + kColumns - 1) / kColumns * kSpacing;

// Shapes and Library both draw this one layout, which keeps the two timings about the same
// picture.
std::vector<pelmora::bench::Placed> Sheet() {
    return pelmora::bench::Sheet(kPlaced, false, kColumns, kSpacing);
}

// What the library draws, recorded once.
std::vector<pelmora::DrawCall> Shapes() {
    // The sheet is drawn through a CDC as in Library, but into a recorder. The calls are returned
    // by value because the recorder ends with this function.
    pelmora::RecordingTarget target;
    CDC dc(&target);
    pelmora::bench::DrawSheet(dc, Sheet());
    return target.Calls();
}

// A COLORREF keeps red in its low byte: 0x0000FF is red 255 here, while QColor's own reading of a
// packed number would take it as blue.
QColor ColorOf(COLORREF cr) {
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

// PS_SOLID and any style not listed give a solid line. PS_NULL must be handled by the caller, as
// DrawShapes does, or it would draw one too.
Qt::PenStyle StyleOf(UINT nStyle) {
    switch (nStyle) {
    case PS_DASH:
        return Qt::DashLine;
    case PS_DOT:
        return Qt::DotLine;
    case PS_DASHDOT:
        return Qt::DashDotLine;
    case PS_DASHDOTDOT:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// The angle in sixteenths of a degree of a radial from the box's centre, y pointing down.
int AngleOf(const QRect& box, int x, int y) {
    // QRect's width() counts both edge pixels, so left plus half the width is the true centre.
    // With a 10 by 10 box at 0,0, the point 5,0 gives dx 0 and dy 5: 90 degrees, returned as 1440.
    const double dx = x - (box.left() + box.width() / 2.0);
    const double dy = (box.top() + box.height() / 2.0) - y;
    return int(std::lround(std::atan2(dy, dx) * 180.0 / M_PI * 16.0));
}

__attribute__((noipa)) void DrawShapes(QPainter& painter,
                                       const std::vector<pelmora::DrawCall>& shapes) {
    for (const pelmora::DrawCall& call : shapes) {
        const auto& a = call.args;
        const LOGPEN& lp = call.state.pen;
        // Each record carries its own pen and brush, so both are set anew for every shape. Widths
        // of 0 and 1 become Qt's width 0, a pen that stays one pixel wide.
        if (lp.lopnStyle == PS_NULL)
            painter.setPen(Qt::NoPen);
        else
            painter.setPen(QPen(ColorOf(lp.lopnColor), lp.lopnWidth.x > 1 ? lp.lopnWidth.x : 0,
                                StyleOf(lp.lopnStyle)));
        if (call.state.brush.lbStyle == BS_NULL)
            painter.setBrush(Qt::NoBrush);
        else
            painter.setBrush(ColorOf(call.state.brush.lbColor));
        switch (call.kind) {
        case pelmora::DrawCall::Line:
            painter.drawLine(a[0], a[1], a[2], a[3]);
            break;
        case pelmora::DrawCall::Rectangle:
            // GDI's right and bottom lie outside the box, while this QRect constructor includes
            // its second corner: 10,10,20,20 becomes 10 to 19, still 10 wide.
            painter.drawRect(QRect(QPoint(a[0], a[1]), QPoint(a[2] - 1, a[3] - 1)));
            break;
        case pelmora::DrawCall::Ellipse:
            painter.drawEllipse(QRect(QPoint(a[0], a[1]), QPoint(a[2] - 1, a[3] - 1)));
            break;
        case pelmora::DrawCall::Polygon: {
            QPolygon polygon;
            // Testing i + 1 keeps an empty list from wrapping below zero and ignores a value left
            // without a pair.
            for (size_t i = 0; i + 1 < a.size(); i += 2)
                polygon << QPoint(a[i], a[i + 1]);
            painter.drawPolygon(polygon);
            break;
        }
        case pelmora::DrawCall::Arc:
        case pelmora::DrawCall::Pie: {
            const QRect box(QPoint(a[0], a[1]), QPoint(a[2] - 1, a[3] - 1));
            const int nStart = AngleOf(box, a[4], a[5]);
            // Both run counter-clockwise from the first radial to the second, which Qt writes as a
            // positive span. From 1440 to 0 the difference is -1440, raised to 4320, or 270
            // degrees. Equal radials give the full ellipse.
            int nSpan = AngleOf(box, a[6], a[7]) - nStart;
            if (nSpan <= 0)
                nSpan += 360 * 16;
            if (call.kind == pelmora::DrawCall::Arc)
                painter.drawArc(box, nStart, nSpan);
            else
                painter.drawPie(box, nStart, nSpan);
            break;
        }
        default:
            break;
        }
    }
}

// PELMORA_BENCH_PICTURES=DIR keeps the last image of each run there, to compare by eye.
void Keep(const QImage& image, const char* lpszName) {
    if (const char* pszDir = std::getenv("PELMORA_BENCH_PICTURES"))
        image.save(QString::fromUtf8(pszDir) + "/" + lpszName + ".png");
}

void Baseline(benchmark::State& state, bool bSmooth) {
    const std::vector<pelmora::DrawCall> shapes = Shapes();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Each pass starts from white, since smooth edges would otherwise blend with those of the
        // pass before. Library pays for the same fill.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, bSmooth);
        DrawShapes(painter, shapes);
    }
    Keep(image, bSmooth ? "baseline-smooth" : "baseline-exact");
    // This counts every recorded call, including kinds that DrawShapes passes over.
    state.counters["shapes"] = double(shapes.size());
}

void Library(benchmark::State& state, bool bSmooth) {
    const std::vector<pelmora::bench::Placed> sheet = Sheet();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        // Painter, target and CDC are built anew in each pass, so their setup is timed. They end
        // in reverse order, the CDC first and the painter last, before the image is filled again
        // or kept.
        pelmora::QtPainterTarget target(&painter);
        target.SetSmooth(bSmooth);
        CDC dc(&target);
        pelmora::bench::DrawSheet(dc, sheet);
    }
    Keep(image, bSmooth ? "library-smooth" : "library-exact");
}

void BM_BaselineQPainterExact(benchmark::State& state) {
    Baseline(state, false);
}
void BM_DrawQPainterExact(benchmark::State& state) {
    Library(state, false);
}
void BM_BaselineQPainterSmooth(benchmark::State& state) {
    Baseline(state, true);
}
void BM_DrawQPainterSmooth(benchmark::State& state) {
    Library(state, true);
}
BENCHMARK(BM_BaselineQPainterExact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawQPainterExact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineQPainterSmooth)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawQPainterSmooth)->Unit(benchmark::kMicrosecond);

using pelmora::bench::AddGoal;
using pelmora::bench::Measure;
// Filling the array registers the goals at program start. Against a baseline of 1000 microseconds,
// exact drawing may take 500 and smooth drawing 1150.
const bool kGoals[] = {
    AddGoal({"Draw, sheet of 600, QPainter, exact", "BM_DrawQPainterExact",
             "BM_BaselineQPainterExact", Measure::TimeRatio, 0.5}),
    AddGoal({"Draw, sheet of 600, QPainter, smooth", "BM_DrawQPainterSmooth",
             "BM_BaselineQPainterSmooth", Measure::TimeRatio, 1.15}),
};

} // namespace
