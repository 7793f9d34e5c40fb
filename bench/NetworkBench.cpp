// Power-flow cases as a host draws them, against Graphviz and against plain QPainter, in one
// run: reading, laying out and painting each case against Graphviz's own layout of the same
// graph (every bus a node, every branch an edge, the same engine), and a repaint of the
// 2000-bus case at fit in the viewer's paint path against QPainter drawing the very lines,
// rectangles, ellipses, arcs, polygons and texts that the library sends to its target. Each
// row is judged by the median of its repetitions, and printed with their spread; the peak
// memory per bus shows how memory grows with the case.
//
// The public cases are read from PELMORA_CASES_DIR, and the 10,000-bus one is
// made by tools/network/synthetic-case.sh into the temporary folder. Its rows take most of the
// run; --benchmark_filter=-case10000 leaves them out.
#include "Case.h"
#include "Layout.h"
#include "Network.h"
#include "NetworkView.h"

#include "platform/Gbk.h"

#include <pelmora/Qt.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <numbers>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace pelmora::network;

const std::string kCases = PELMORA_CASES_DIR "/";
const std::string kExamples = PELMORA_SOURCE_DIR "/examples/";
constexpr int kRepetitions = 5;

// Built by appending, which GCC's overlap warning accepts where it misreads a concatenation.
std::string Join(const std::string& a, const std::string& b) {
    std::string s;
    s.append(a);
    s.append(b);
    return s;
}

struct Setup {
    Setup() {
        pelmora::EnsureGuiApplication();
        CFigure::OpenFigureFile((kExamples + "Figure.TXT").c_str(), FALSE);
        SplitTransformerWindings();
        doc.OnOpenDocument((kExamples + "Transmission.Fig").c_str());
        doc.SetWarning(0); // the bench asks no questions
    }
    CVoltDoc doc;
};

Setup& Shared() {
    static Setup s;
    return s;
}

std::string SyntheticCase() {
    static std::string path;
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() / "pelmora-bench-case10000.m").string();
        const std::string command = Join(
            Join("sh '" PELMORA_SOURCE_DIR "/tools/network/synthetic-case.sh' 10000 > '", path),
            "'");
        if (std::system(command.c_str()) != 0)
            path.clear(); // a missing file: the rows of this case are skipped
    }
    return path;
}

std::string PathOf(const std::string& name) {
    return name == "case10000" ? SyntheticCase() : Join(Join(kCases, name), ".m");
}

// The largest picture side the case rows paint: a scene larger than this is shrunk to fit.
constexpr int kMaxSide = 2048;

// Paints the scene smooth as the viewer does: at one pixel per drawing unit, or shrunk to fit
// a picture of kMaxSide a side. Not smooth: GDI's exact pixels, as pelmora network writes a PNG.
// The picture of the scene's size, or of kMaxSide a side, made when its size changes, cleared
// to white; answers the scale of the scene in it.
double Clear(const NetworkScene& s, QImage& image) {
    const double k = std::min({1.0, double(kMaxSide) / s.Width(), double(kMaxSide) / s.Height()});
    const QSize size(int(std::ceil(s.Width() * k)), int(std::ceil(s.Height() * k)));
    if (image.size() != size)
        image = QImage(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return k;
}

void Paint(const NetworkScene& s, QImage& image, bool bSmooth = true) {
    const double k = Clear(s, image);
    QPainter painter(&image);
    painter.scale(k, k);
    pelmora::QtPainterTarget target(&painter);
    target.SetSmooth(bSmooth);
    CDC dc(&target);
    s.Paint(dc, target);
}

// How a case row paints its picture: smooth as the viewer does, with GDI's exact pixels as
// pelmora network writes a PNG, or not at all, the picture only cleared as any painting of it
// must be: what is left of a case's goal for painting itself is the goal less that row.
enum class Drawing { Smooth, Exact, Nothing };

// Read, lay out, resolve and paint one case.
void BM_Network(benchmark::State& state, std::string name, Drawing drawing) {
    Setup& setup = Shared();
    QImage image;
    size_t nBuses = 0;
    for (auto _ : state) {
        std::string error;
        const std::optional<Case> c = ReadCaseFile(PathOf(name), error);
        if (!c) {
            state.SkipWithError(error.c_str());
            return;
        }
        const std::optional<std::vector<Point>> at = LayOut(*c, Engine::Auto, error);
        const NetworkScene s = NetworkScene::Build(*c, *at, setup.doc, Labels::Auto);
        if (drawing == Drawing::Nothing) {
            Clear(s, image);
            benchmark::DoNotOptimize(image.constBits());
        } else {
            Paint(s, image, drawing == Drawing::Smooth);
        }
        nBuses = c->buses.size();
    }
    state.counters["buses"] = double(nBuses);
}

// The same run of a small case, timed by its steps: the microseconds of each per run, as
// counters. No goal: it shows where a case's time goes.
void BM_NetworkSteps(benchmark::State& state, std::string name) {
    Setup& setup = Shared();
    QImage image;
    using Clock = std::chrono::steady_clock;
    double dRead = 0, dLayout = 0, dResolve = 0, dPaint = 0;
    auto since = [](Clock::time_point& t) {
        const Clock::time_point now = Clock::now();
        const double d = std::chrono::duration<double, std::micro>(now - t).count();
        t = now;
        return d;
    };
    for (auto _ : state) {
        std::string error;
        Clock::time_point t = Clock::now();
        const std::optional<Case> c = ReadCaseFile(PathOf(name), error);
        if (!c) {
            state.SkipWithError(error.c_str());
            return;
        }
        dRead += since(t);
        const std::optional<std::vector<Point>> at = LayOut(*c, Engine::Auto, error);
        dLayout += since(t);
        const NetworkScene s = NetworkScene::Build(*c, *at, setup.doc, Labels::Auto);
        dResolve += since(t);
        Paint(s, image);
        dPaint += since(t);
    }
    const double n = double(state.iterations());
    state.counters["read_us"] = dRead / n;
    state.counters["layout_us"] = dLayout / n;
    state.counters["resolve_us"] = dResolve / n;
    state.counters["paint_us"] = dPaint / n;
}

// Graphviz's own layout of the same graph with the same engine, in the Graphviz context that
// the library's layouts use too: the context is made once in a process, for either row.
void BM_GraphvizLayout(benchmark::State& state, std::string name) {
    std::string error;
    const std::optional<Case> c = ReadCaseFile(PathOf(name), error);
    if (!c) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LayOutPlainGraph(*c, Engine::Auto));
}

// The 2000-bus case's scene, built once.
const NetworkScene& Scene2000() {
    static std::optional<NetworkScene> scene;
    if (!scene) {
        std::string error;
        const std::optional<Case> c = ReadCaseFile(kCases + "case_ACTIVSg2000.m", error);
        const std::optional<std::vector<Point>> at = LayOut(*c, Engine::Auto, error);
        scene = NetworkScene::Build(*c, *at, Shared().doc, Labels::Auto);
    }
    return *scene;
}

const QSize kView(1600, 1000);

// The zoom and offset at which the viewer shows the whole scene in a view of that size.
std::pair<double, QPointF> Fit(const NetworkScene& s) {
    const double margin = 16;
    const double zoom = std::min((kView.width() - 2 * margin) / s.Width(),
                                 (kView.height() - 2 * margin) / s.Height());
    return {zoom, QPointF((kView.width() - s.Width() * zoom) / 2,
                          (kView.height() - s.Height() * zoom) / 2)};
}

void BM_Repaint2000(benchmark::State& state) {
    if (!std::filesystem::exists(kCases + "case_ACTIVSg2000.m")) {
        state.SkipWithError("no case_ACTIVSg2000.m beside the repository");
        return;
    }
    const NetworkScene& s = Scene2000();
    const auto [zoom, offset] = Fit(s);
    QImage image(kView, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::gray);
        QPainter painter(&image);
        NetworkView::Paint(painter, s, zoom, offset);
    }
}

QColor ColorOf(COLORREF cr) {
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

// One shape as plain QPainter draws it, with the pen and brush the library had selected.
struct Shape {
    enum Kind { Line, Polyline, Rect, Ellipse, Polygon, Arc, Pie, Text } kind;
    QPen pen;
    QBrush brush;
    std::vector<QPointF> points; // Line, Polyline, Polygon; Text: its baseline's start
    QRectF rect;                 // Rect, Ellipse, Arc, Pie
    int nStart = 0, nSpan = 0;   // Arc, Pie: in sixteenths of a degree
    QString text;
    QFont font;
};

// A target that keeps every call the scene's painting sends it, as the shape plain QPainter
// draws for it, instead of drawing it.
class Recorder : public pelmora::QtPainterTarget {
public:
    explicit Recorder(QPainter* pPainter) : QtPainterTarget(pPainter) { SetSmooth(true); }
    std::vector<Shape> shapes;

    void Line(const pelmora::DrawState& st, POINT a, POINT b) override {
        Add(Shape::Line, st).points = {QPointF(a.x, a.y), QPointF(b.x, b.y)};
    }
    void Polyline(const pelmora::DrawState& st, const POINT* pts, int n) override {
        Shape& sh = Add(Shape::Polyline, st);
        for (int i = 0; i < n; ++i)
            sh.points.emplace_back(pts[i].x, pts[i].y);
    }
    void Rectangle(const pelmora::DrawState& st, const RECT& rc) override {
        Add(Shape::Rect, st).rect = Box(rc);
    }
    void Ellipse(const pelmora::DrawState& st, const RECT& rc) override {
        Add(Shape::Ellipse, st).rect = Box(rc);
    }
    void Polygon(const pelmora::DrawState& st, const POINT* pts, int n) override {
        Shape& sh = Add(Shape::Polygon, st);
        for (int i = 0; i < n; ++i)
            sh.points.emplace_back(pts[i].x, pts[i].y);
    }
    void Arc(const pelmora::DrawState& st, const RECT& rc, POINT a, POINT b) override {
        Sweep(Add(Shape::Arc, st), rc, a, b);
    }
    void Pie(const pelmora::DrawState& st, const RECT& rc, POINT a, POINT b) override {
        Sweep(Add(Shape::Pie, st), rc, a, b);
    }
    void Text(const pelmora::DrawState& st, int x, int y, const CString& text) override {
        Shape& sh = Add(Shape::Text, st);
        sh.pen = QPen(ColorOf(st.crText));
        sh.font = Font();
        sh.text = QString::fromStdString(pelmora::GbkToUtf8Lossy(text.Str()));
        // Placed as the library places it: by the alignment, from the top.
        const QFontMetrics fm(sh.font);
        double left = x;
        if ((st.nTextAlign & TA_CENTER) == TA_RIGHT)
            left -= fm.horizontalAdvance(sh.text);
        else if ((st.nTextAlign & TA_CENTER) == TA_CENTER)
            left -= fm.horizontalAdvance(sh.text) / 2;
        sh.points = {QPointF(left, y + fm.ascent())};
    }

private:
    static QRectF Box(const RECT& rc) {
        return QRectF(rc.left + 0.5, rc.top + 0.5, rc.right - rc.left - 1, rc.bottom - rc.top - 1);
    }
    static void Sweep(Shape& sh, const RECT& rc, POINT a, POINT b) {
        sh.rect = Box(rc);
        const QPointF c = sh.rect.center();
        auto angle = [&](POINT p) {
            return std::atan2(-(p.y - c.y()), p.x - c.x()) * 180 / std::numbers::pi;
        };
        double span = angle(b) - angle(a);
        if (span <= 0)
            span += 360;
        sh.nStart = int(std::lround(angle(a) * 16));
        sh.nSpan = int(std::lround(span * 16));
    }
    Shape& Add(Shape::Kind kind, const pelmora::DrawState& st) {
        Shape& sh = shapes.emplace_back();
        sh.kind = kind;
        if (st.pen.lopnStyle == PS_NULL) {
            sh.pen = QPen(Qt::NoPen);
        } else {
            sh.pen = QPen(ColorOf(st.pen.lopnColor), std::max<LONG>(1, st.pen.lopnWidth.x),
                          st.pen.lopnStyle == PS_DASH  ? Qt::DashLine
                          : st.pen.lopnStyle == PS_DOT ? Qt::DotLine
                                                       : Qt::SolidLine,
                          Qt::RoundCap, Qt::RoundJoin);
        }
        sh.brush =
            st.brush.lbStyle == BS_NULL ? QBrush(Qt::NoBrush) : QBrush(ColorOf(st.brush.lbColor));
        return sh;
    }
};

// What the 2000-bus scene sends its target, recorded once.
const std::vector<Shape>& Shapes2000() {
    static std::vector<Shape> shapes;
    if (shapes.empty()) {
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter painter(&scratch);
        Recorder recorder(&painter);
        CDC dc(&recorder);
        Scene2000().Paint(dc, recorder);
        shapes = std::move(recorder.shapes);
    }
    return shapes;
}

// The same shapes drawn straight with QPainter at the same zoom: the pen, brush and font set
// only when they change, as a hand-written painting would.
void BM_Repaint2000Plain(benchmark::State& state) {
    if (!std::filesystem::exists(kCases + "case_ACTIVSg2000.m")) {
        state.SkipWithError("no case_ACTIVSg2000.m beside the repository");
        return;
    }
    const NetworkScene& s = Scene2000();
    const std::vector<Shape>& shapes = Shapes2000();
    const auto [zoom, offset] = Fit(s);
    QImage image(kView, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::gray);
        QPainter painter(&image);
        painter.translate(offset);
        painter.scale(zoom, zoom);
        painter.fillRect(QRectF(0, 0, s.Width(), s.Height()), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        const Shape* pLast = nullptr;
        for (const Shape& sh : shapes) {
            if (!pLast || sh.pen != pLast->pen)
                painter.setPen(sh.pen);
            if (!pLast || sh.brush != pLast->brush)
                painter.setBrush(sh.brush);
            switch (sh.kind) {
            case Shape::Line:
                painter.drawLine(sh.points[0], sh.points[1]);
                break;
            case Shape::Polyline:
                painter.drawPolyline(sh.points.data(), int(sh.points.size()));
                break;
            case Shape::Rect:
                painter.drawRect(sh.rect);
                break;
            case Shape::Ellipse:
                painter.drawEllipse(sh.rect);
                break;
            case Shape::Polygon:
                painter.drawPolygon(sh.points.data(), int(sh.points.size()), Qt::OddEvenFill);
                break;
            case Shape::Arc:
                painter.drawArc(sh.rect, sh.nStart, sh.nSpan);
                break;
            case Shape::Pie:
                painter.drawPie(sh.rect, sh.nStart, sh.nSpan);
                break;
            case Shape::Text:
                if (!pLast || pLast->kind != Shape::Text || sh.font != pLast->font)
                    painter.setFont(sh.font);
                painter.drawText(sh.points[0], sh.text);
                break;
            }
            pLast = &sh;
        }
    }
    state.counters["shapes"] = double(shapes.size());
}

// The cases whose steps are timed, and whose run is timed with the exact picture too.
const char* const kSmall[] = {"case9", "case14", "case30"};

const char* const kNames[] = {"case9",   "case14",           "case30",      "case118",
                              "case300", "case_ACTIVSg2000", "case2868rte", "case10000"};

bool Register() {
    for (const char* name : kNames) {
        // A large case takes a second or more a run: one run a repetition. A small one takes
        // milliseconds, and as many runs as fill the benchmark's time make its figure steady.
        const bool bLarge = std::string_view(name).starts_with("case_") ||
                            std::string_view(name).starts_with("case2868") ||
                            std::string_view(name) == "case10000";
        for (auto* pBench : {benchmark::RegisterBenchmark(Join("Network/", name).c_str(),
                                                          BM_Network, name, Drawing::Smooth),
                             benchmark::RegisterBenchmark(Join("GraphvizLayout/", name).c_str(),
                                                          BM_GraphvizLayout, name)}) {
            pBench->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
            if (bLarge)
                pBench->Iterations(1);
        }
    }
    for (const char* name : kSmall) {
        benchmark::RegisterBenchmark(Join("NetworkSteps/", name).c_str(), BM_NetworkSteps, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Join("NetworkExact/", name).c_str(), BM_Network, name,
                                     Drawing::Exact)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(kRepetitions);
        benchmark::RegisterBenchmark(Join("NetworkUndrawn/", name).c_str(), BM_Network, name,
                                     Drawing::Nothing)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(kRepetitions);
    }
    benchmark::RegisterBenchmark("Repaint2000", BM_Repaint2000)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions);
    benchmark::RegisterBenchmark("Repaint2000Plain", BM_Repaint2000Plain)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions);
    return true;
}

// Collects each repetition's time per iteration, by benchmark name.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                m_times[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> m_times;
};

struct Stat {
    double median, lo, hi;
};

std::optional<Stat> StatOf(const Collector& c, const std::string& name) {
    const auto it = c.m_times.find(name);
    if (it == c.m_times.end() || it->second.empty())
        return std::nullopt;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return Stat{v[v.size() / 2], v.front(), v.back()};
}

// A field of /proc/self/status in bytes (VmRSS, VmHWM).
long long StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::atoll(line.c_str() + key.size() + 1) * 1024;
    return 0;
}

// The resident memory's peak while one case is read, laid out (Graphviz's own allocations
// included) and resolved, above what was resident before, per bus. The kernel's peak is reset
// first, and the heap gives back what it holds free.
double PeakBytesPerBus(const std::string& name, size_t& nBuses) {
    nBuses = 0;
    if (PathOf(name).empty() || !std::filesystem::exists(PathOf(name)))
        return 0;
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long before = StatusBytes("VmRSS");
    std::string error;
    {
        const std::optional<Case> c = ReadCaseFile(PathOf(name), error);
        if (!c)
            return 0;
        const std::optional<std::vector<Point>> at = LayOut(*c, Engine::Auto, error);
        const NetworkScene s = NetworkScene::Build(*c, *at, Shared().doc, Labels::Auto);
        nBuses = c->buses.size();
    }
    return double(StatusBytes("VmHWM") - before) / double(nBuses);
}

} // namespace

// Whether --benchmark_filter (a regular expression, or one after '-' that excludes) lets the
// benchmark of this name run; the memory pass follows the case rows' filter.
bool Selected(const std::string& filter, const std::string& name) {
    if (filter.empty() || filter == "all" || filter == ".")
        return true;
    const bool bNegative = filter[0] == '-';
    const std::regex re(bNegative ? filter.substr(1) : filter);
    return std::regex_search(name, re) != bNegative;
}

int main(int argc, char** argv) {
    std::string filter;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--benchmark_filter="))
            filter = argv[i] + std::strlen("--benchmark_filter=");
    Shared();
    Register();
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\n%-44s %12s %12s %8s %18s %6s %s\n", "row", "library ms", "baseline ms", "ratio",
                "spread (lib)", "goal", "met");
    bool bAll = true;
    auto row = [&](const std::string& label, const std::string& lib, const std::string& base,
                   double goal) {
        const std::optional<Stat> a = StatOf(collector, lib), b = StatOf(collector, base);
        if (!a || !b) {
            std::printf("%-44s %s\n", label.c_str(),
                        "(not run: filtered out, or case not at hand)");
            return;
        }
        const double ratio = a->median / b->median;
        const bool bMet = ratio <= goal;
        bAll = bAll && bMet;
        char spread[48];
        // Two decimals: the smallest cases take well under a millisecond.
        std::snprintf(spread, sizeof spread, "%.2f-%.2f", a->lo, a->hi);
        std::printf("%-44s %12.2f %12.2f %8.2f %18s %6.2f %s\n", label.c_str(), a->median,
                    b->median, ratio, spread, goal, bMet ? "yes" : "NO");
    };
    for (const char* name : kNames)
        row(Join("read+layout+paint / Graphviz layout, ", name), Join("Network/", name),
            Join("GraphvizLayout/", name), 1.5);
    row("repaint case_ACTIVSg2000 at fit / QPainter", "Repaint2000", "Repaint2000Plain", 2.0);

    // For comparison, without a goal: the same runs with the exact picture that pelmora network
    // writes as a PNG rather than the viewer's smooth one; and with nothing drawn, the case read,
    // laid out, resolved and the picture cleared. Where the latter is near or above a case's
    // goal, no painting of its shapes can meet the goal.
    const struct {
        const char* lpszHeading;
        const char* lpszRuns;
        const char* lpszLabel;
    } kComparisons[] = {
        {"exact picture (no goal)", "NetworkExact/", "read+layout+exact paint / Graphviz, "},
        {"nothing drawn (no goal)", "NetworkUndrawn/", "read+layout+clear / Graphviz, "},
    };
    for (const auto& comparison : kComparisons) {
        std::printf("\n%-44s %12s %12s %8s\n", comparison.lpszHeading, "library ms", "baseline ms",
                    "ratio");
        for (const char* name : kSmall) {
            const std::optional<Stat> a = StatOf(collector, Join(comparison.lpszRuns, name)),
                                      b = StatOf(collector, Join("GraphvizLayout/", name));
            if (a && b)
                std::printf("%-44s %12.2f %12.2f %8.2f\n", Join(comparison.lpszLabel, name).c_str(),
                            a->median, b->median, a->median / b->median);
        }
    }

    // Memory: the peak per bus stays the same as the case grows, the smaller cases aside, whose
    // few kilobytes are mostly what any case costs.
    std::printf("\n%-20s %8s %22s\n", "case", "buses", "peak resident bytes/bus");
    std::map<std::string, double> perBus;
    for (const char* name : kNames) {
        size_t nBuses = 0;
        if (!Selected(filter, Join("Network/", name)))
            continue;
        const double d = PeakBytesPerBus(name, nBuses);
        if (nBuses) {
            perBus[name] = d;
            std::printf("%-20s %8zu %22.0f\n", name, nBuses, d);
        }
    }
    if (perBus.count("case10000") && perBus.count("case_ACTIVSg2000")) {
        const double ratio = perBus["case10000"] / perBus["case_ACTIVSg2000"];
        const bool bMet = ratio <= 1.5;
        bAll = bAll && bMet;
        std::printf("\n%-44s %12.0f %12.0f %8.2f %18s %6.2f %s\n",
                    "peak bytes/bus, case10000 / case_ACTIVSg2000", perBus["case10000"],
                    perBus["case_ACTIVSg2000"], ratio, "-", 1.5, bMet ? "yes" : "NO");
    } else {
        std::printf("\n%-44s %s\n", "peak bytes/bus, case10000 / case_ACTIVSg2000",
                    "(not run: filtered out, or case not at hand)");
    }
    CFigure::RemoveAllFigures();
    return bAll ? 0 : 1;
}
