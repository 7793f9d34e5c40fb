// Paths whose cost must grow with their input no faster than n log n: each is timed at n and at
// 4n in the same run, and the row's ratio is the time at 4n over the time at n, about 4 for a
// linear path and 16 for a quadratic one. The loader's recovery is also held against the same
// file without a box, since a check of every code after each box is linear in the boxes too,
// only 65,536 times slower: a box's own text and call take about three times a definition's
// reading, the walk of every code some two hundred times.
// - a diagram's names: n elements and n connections between them, each end looked up by name;
// - the loader's recovery after a box: n definitions, each missing a focus point, so that each
//   brings the loader's box and the check of what the box may have changed;
// - a JSON object of n members, each checked against the names before it.
#include "BenchSupport.h"
#include "Diagram.h"
#include "JsonReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// Answers every box at once, silently, as a host that shows none would.
class SilentBackend : public pelmora::UiBackend {
public:
    int MessageBox(const CString&, UINT) override { return IDOK; }
    int RunModalDialog(CDialog&) override { return IDCANCEL; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

std::string DiagramText(int n) {
    std::string text = "size 16384 16384\n";
    for (int i = 0; i < n; ++i)
        text += "element E" + std::to_string(i) + " plant=0 at=" + std::to_string(i % 16000) +
                ",10 kv=110\n";
    for (int i = 0; i < n; ++i)
        text +=
            "line E" + std::to_string(i) + ".0 E" + std::to_string((i * 7919) % n) + ".1 kv=110\n";
    return text;
}

void BM_DiagramNames(benchmark::State& state) {
    const std::string text = DiagramText(int(state.range(0)));
    for (auto _ : state) {
        pelmora::diagram::Error error;
        auto d = pelmora::diagram::ParseDiagram(text, error);
        if (!d)
            state.SkipWithError(error.message.c_str());
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_DiagramNames)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

// n definitions of distinct codes, each giving two focus points and holding one, or both.
std::string RecoveryFile(int n, bool bMissing) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("pelmora-bench-recovery-" + std::to_string(n) + (bMissing ? "-missing" : "") + ".txt"))
            .string();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < n; ++i)
        out << "BEGIN F" << i << ' ' << i << " 0 0 0 -6 -6 6 6 2 0,-6" << (bMissing ? "" : " 0,6")
            << "\nLINE 0 1 0 0 1 1\nEND\n";
    return path;
}

void LoaderRecovery(benchmark::State& state, bool bMissing) {
    const int n = int(state.range(0));
    const std::string path = RecoveryFile(n, bMissing);
    SilentBackend ui;
    pelmora::UiBackend* pPrevious = pelmora::AfxSetUiBackend(&ui);
    for (auto _ : state) {
        int nResult = CFigure::OpenFigureFile(path.c_str(), FALSE);
        benchmark::DoNotOptimize(nResult);
    }
    state.counters["figures"] = double(CFigure::GetFigureCount());
    CFigure::RemoveAllFigures();
    pelmora::bench::ForgetLibrary();
    pelmora::AfxSetUiBackend(pPrevious);
    std::filesystem::remove(path);
}
void BM_LoaderRecovery(benchmark::State& state) {
    LoaderRecovery(state, true);
}
void BM_LoaderNoBoxes(benchmark::State& state) {
    LoaderRecovery(state, false);
}
BENCHMARK(BM_LoaderRecovery)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderNoBoxes)->Arg(16384)->Unit(benchmark::kMillisecond);

std::string JsonObject(int n) {
    std::string text = "{";
    for (int i = 0; i < n; ++i)
        text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

void BM_JsonMembers(benchmark::State& state) {
    const std::string text = JsonObject(int(state.range(0)));
    for (auto _ : state) {
        std::string error;
        auto v = pelmora::tool::ParseJson(text, &error);
        if (!v)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_JsonMembers)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

using pelmora::bench::AddGoal;
using pelmora::bench::Measure;
// n log n at four times the input is at most about 4.6 times the time; 6 leaves room for the
// caches, and a quadratic path (16) fails it.
const bool kGoals[] = {
    AddGoal({"Diagram names, 80,000 / 20,000 elements: time", "BM_DiagramNames/80000",
             "BM_DiagramNames/20000", Measure::TimeRatio, 6.0}),
    AddGoal({"Loader recovery, 16,384 / 4,096 boxes: time", "BM_LoaderRecovery/16384",
             "BM_LoaderRecovery/4096", Measure::TimeRatio, 6.0}),
    AddGoal({"Loader recovery, 16,384 boxes / none: time", "BM_LoaderRecovery/16384",
             "BM_LoaderNoBoxes/16384", Measure::TimeRatio, 5.0}),
    AddGoal({"JSON members, 100,000 / 25,000: time", "BM_JsonMembers/100000",
             "BM_JsonMembers/25000", Measure::TimeRatio, 6.0}),
};

} // namespace
