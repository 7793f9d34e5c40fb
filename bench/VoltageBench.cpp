// The colour query runs once per element the host paints. The document reads its table from a
// colour file of 1, 10 or 100 ranges, as a host's does, and answers through the shared library;
// it is measured against a bare first-match loop over the same ranges held as plain floats,
// doing the same coverage test, for voltages that some range covers (hits, spread over the
// table) and voltages that none covers (misses, which test every range). Both are called
// through a function that the compiler may neither inline nor analyse.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using pelmora::bench::ColorRange;

constexpr COLORREF kDefault = 0xC0C0C0;
constexpr int kQueries = 10;

__attribute__((noipa)) COLORREF PlainScan(const ColorRange* pRanges, int nRanges, float fVoltage) {
    const double dTolerance = 0.1f;
    const double v = fVoltage;
    for (int i = 0; i < nRanges; ++i)
        if (!(double(pRanges[i].lower) - dTolerance > v) &&
            double(pRanges[i].upper) + dTolerance >= v)
            return pRanges[i].cr;
    return kDefault;
}

// Ten voltages: the middles of ranges spread over the table, or points between and beyond them.
std::vector<float> Queries(const std::vector<ColorRange>& ranges, bool bHits) {
    std::vector<float> queries;
    const int n = int(ranges.size());
    for (int k = 0; k < kQueries; ++k) {
        const ColorRange& r = ranges[size_t(k * n / kQueries)];
        if (bHits)
            queries.push_back((r.lower + r.upper) / 2);
        else
            queries.push_back(k % 2 ? r.upper + 0.5f : -1.0f - float(k));
    }
    return queries;
}

void Baseline(benchmark::State& state, bool bHits) {
    const std::vector<ColorRange> ranges = pelmora::bench::ColorRanges(int(state.range(0)));
    const std::vector<float> queries = Queries(ranges, bHits);
    for (auto _ : state)
        for (float v : queries) {
            benchmark::DoNotOptimize(v);
            benchmark::DoNotOptimize(PlainScan(ranges.data(), int(ranges.size()), v));
        }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void Library(benchmark::State& state, bool bHits) {
    const std::vector<ColorRange> ranges = pelmora::bench::ColorRanges(int(state.range(0)));
    const std::vector<float> queries = Queries(ranges, bHits);
    pelmora::bench::TempFile file("colors-" + std::to_string(ranges.size()) + ".Fig");
    pelmora::bench::WriteColorFile(file.Path(), ranges);
    CVoltDoc doc;
    if (!doc.OnOpenDocument(file.Path().c_str())) {
        state.SkipWithError("the colour file did not open");
        return;
    }
    doc.SetWarning(0); // a miss answers the default colour without asking
    // The document answers what the bare loop answers.
    for (float v : queries)
        if (doc.GetVoltageColor(v) != PlainScan(ranges.data(), int(ranges.size()), v)) {
            state.SkipWithError("the document's colour differs from the bare loop's");
            return;
        }
    const long long nBefore = pelmora::bench::Heap().nAllocations;
    for (auto _ : state)
        for (float v : queries) {
            benchmark::DoNotOptimize(v);
            benchmark::DoNotOptimize(doc.GetVoltageColor(v));
        }
    state.counters["allocs/query"] = double(pelmora::bench::Heap().nAllocations - nBefore) /
                                     double(state.iterations() * kQueries);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_BaselineColorHit(benchmark::State& state) {
    Baseline(state, true);
}
void BM_BaselineColorMiss(benchmark::State& state) {
    Baseline(state, false);
}
void BM_GetVoltageColorHit(benchmark::State& state) {
    Library(state, true);
}
void BM_GetVoltageColorMiss(benchmark::State& state) {
    Library(state, false);
}
BENCHMARK(BM_BaselineColorHit)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_GetVoltageColorHit)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_BaselineColorMiss)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_GetVoltageColorMiss)->Arg(1)->Arg(10)->Arg(100);

using pelmora::bench::AddGoal;
using pelmora::bench::Measure;
const bool kGoals[] = {
    AddGoal({"GetVoltageColor, 10 ranges, hit", "BM_GetVoltageColorHit/10",
             "BM_BaselineColorHit/10", Measure::TimeRatio, 1.1}),
    AddGoal({"GetVoltageColor, 10 ranges, miss", "BM_GetVoltageColorMiss/10",
             "BM_BaselineColorMiss/10", Measure::TimeRatio, 1.1}),
    AddGoal({"GetVoltageColor, allocations per query", "BM_GetVoltageColorMiss/10", "allocs/query",
             Measure::CounterAtMost, 0}),
    AddGoal({"  growth: 1 range, hit", "BM_GetVoltageColorHit/1", "BM_BaselineColorHit/1",
             Measure::TimeRatio, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: 1 range, miss", "BM_GetVoltageColorMiss/1", "BM_BaselineColorMiss/1",
             Measure::TimeRatio, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: 100 ranges, hit", "BM_GetVoltageColorHit/100", "BM_BaselineColorHit/100",
             Measure::TimeRatio, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: 100 ranges, miss", "BM_GetVoltageColorMiss/100", "BM_BaselineColorMiss/100",
             Measure::TimeRatio, pelmora::bench::kNoGoal}),
};

} // namespace
