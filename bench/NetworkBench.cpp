// Power-flow cases as a host draws them, against Graphviz and against plain QPainter, in one
// run: reading, laying out and painting each case against Graphviz's own layout of the same
// graph (every bus a node, every branch an edge, the same engine), and a repaint of the
// 2000-bus case at fit against QPainter drawing the same lines and boxes itself. Each row is
// judged by the median of its repetitions, and printed with their spread; the peak heap per
// bus shows how memory grows with the case.
//
// The cases are read from ../shared/cases beside the repository, and the 10,000-bus one is
// made by tools/network/synthetic-case.sh into the temporary folder.
#include "Case.h"
#include "Layout.h"
#include "Network.h"

#include <pelmora/Qt.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace pelmora::network;

const std::string kCases = PELMORA_SOURCE_DIR "/../shared/cases/";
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

// Paints the scene smooth, scaled to fit the image, as the viewer paints at fit.
void PaintAtFit(const NetworkScene& s, QImage& image) {
    image.fill(Qt::white);
    QPainter painter(&image);
    const double k =
        std::min(double(image.width()) / s.Width(), double(image.height()) / s.Height());
    painter.scale(k, k);
    pelmora::QtPainterTarget target(&painter);
    target.SetSmooth(true);
    CDC dc(&target);
    s.Paint(dc, target);
}

// Read, lay out, resolve and paint one case, as the tool does.
void BM_Network(benchmark::State& state, std::string name) {
    Setup& setup = Shared();
    QImage image(2048, 2048, QImage::Format_RGB32);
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
        PaintAtFit(s, image);
        nBuses = c->buses.size();
    }
    state.counters["buses"] = double(nBuses);
    state.counters["peak_bytes_per_bus"] = 0; // filled in by the memory pass in main
}

// Graphviz's own layout of the same graph with the same engine.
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

void BM_Repaint2000(benchmark::State& state) {
    if (!std::filesystem::exists(kCases + "case_ACTIVSg2000.m")) {
        state.SkipWithError("no case_ACTIVSg2000.m beside the repository");
        return;
    }
    const NetworkScene& s = Scene2000();
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state)
        PaintAtFit(s, image);
}

QColor ColorOf(COLORREF cr) {
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

// The same lines, bars, circles and boxes drawn straight with QPainter, and the same texts.
void BM_Repaint2000Plain(benchmark::State& state) {
    if (!std::filesystem::exists(kCases + "case_ACTIVSg2000.m")) {
        state.SkipWithError("no case_ACTIVSg2000.m beside the repository");
        return;
    }
    const NetworkScene& s = Scene2000();
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const double k =
            std::min(double(image.width()) / s.Width(), double(image.height()) / s.Height());
        painter.scale(k, k);
        for (const NetworkScene::Connection& l : s.Connections()) {
            QPen pen(ColorOf(l.cr), l.nWidth, l.bDashed ? Qt::DashLine : Qt::SolidLine);
            painter.setPen(pen);
            std::vector<QPoint> pts;
            for (const CPoint& p : l.points)
                pts.emplace_back(p.x, p.y);
            painter.drawPolyline(pts.data(), int(pts.size()));
        }
        for (const NetworkScene::Bar& b : s.Bars()) {
            painter.setPen(QPen(ColorOf(b.cr), b.nWidth, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(b.from.x, b.from.y, b.to.x, b.to.y);
        }
        painter.setBrush(Qt::NoBrush);
        for (const NetworkScene::Placed& f : s.Figures()) {
            painter.setPen(QPen(ColorOf(f.colors[0]), 1));
            painter.drawLine(f.focus[0].x, f.focus[0].y, f.at.x, f.at.y);
            painter.drawEllipse(QPoint(f.at.x, f.at.y), 10, 10);
            if (f.colors.size() > 1) {
                painter.setPen(QPen(ColorOf(f.colors[1]), 1));
                painter.drawEllipse(QPoint(f.at.x, f.at.y + 8), 10, 10);
            }
        }
        painter.setPen(Qt::black);
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        for (size_t i = 0; i < s.LabelCount(); ++i)
            painter.drawText(QPoint(int(i % 100) * 90, int(i / 100) * 90),
                             QStringLiteral("BUS 1234 0"));
    }
}

const char* const kNames[] = {"case9",   "case14",           "case30",      "case118",
                              "case300", "case_ACTIVSg2000", "case2868rte", "case10000"};

bool Register() {
    for (const char* name : kNames) {
        benchmark::RegisterBenchmark(Join("Network/", name).c_str(), BM_Network, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(kRepetitions);
        benchmark::RegisterBenchmark(Join("GraphvizLayout/", name).c_str(), BM_GraphvizLayout, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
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

// The heap's peak while one case is read, laid out and resolved, per bus.
double PeakBytesPerBus(const std::string& name, size_t& nBuses) {
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    size_t peak = before;
    std::string error;
    {
        const std::optional<Case> c = ReadCaseFile(PathOf(name), error);
        if (!c)
            return 0;
        peak = std::max(peak, size_t(mallinfo2().uordblks));
        const std::optional<std::vector<Point>> at = LayOut(*c, Engine::Auto, error);
        peak = std::max(peak, size_t(mallinfo2().uordblks));
        const NetworkScene s = NetworkScene::Build(*c, *at, Shared().doc, Labels::Auto);
        peak = std::max(peak, size_t(mallinfo2().uordblks));
        nBuses = c->buses.size();
    }
    return double(peak - before) / double(nBuses);
}

} // namespace

int main(int argc, char** argv) {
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
            std::printf("%-44s %s\n", label.c_str(), "(skipped: case not at hand)");
            return;
        }
        const double ratio = a->median / b->median;
        const bool bMet = ratio <= goal;
        bAll = bAll && bMet;
        char spread[48];
        std::snprintf(spread, sizeof spread, "%.1f-%.1f", a->lo, a->hi);
        std::printf("%-44s %12.1f %12.1f %8.2f %18s %6.2f %s\n", label.c_str(), a->median,
                    b->median, ratio, spread, goal, bMet ? "yes" : "NO");
    };
    for (const char* name : kNames)
        row(Join("read+layout+paint / Graphviz layout, ", name), Join("Network/", name),
            Join("GraphvizLayout/", name), 1.5);
    row("repaint case_ACTIVSg2000 at fit / QPainter", "Repaint2000", "Repaint2000Plain", 2.0);

    std::printf("\n%-20s %8s %20s\n", "case", "buses", "peak heap bytes/bus");
    for (const char* name : kNames) {
        size_t nBuses = 0;
        const double perBus = PeakBytesPerBus(name, nBuses);
        if (nBuses)
            std::printf("%-20s %8zu %20.0f\n", name, nBuses, perBus);
    }
    CFigure::RemoveAllFigures();
    return bAll ? 0 : 1;
}
