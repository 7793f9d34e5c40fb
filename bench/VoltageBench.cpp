// The colour query runs once per element the host paints. It is measured against a bare
// first-match loop over the same ten ranges held as plain floats, doing the same coverage test,
// for voltages that some range covers (hits) and voltages that none covers (misses). Both are
// called through a function that the compiler may neither inline nor analyse, as a host calls
// the document.
#include "BenchSupport.h"
#include "voltage/VoltDoc.h"

#include <benchmark/benchmark.h>
#include <iterator>
#include <vector>

namespace {

struct Span {
    float upper, lower;
    COLORREF cr;
};

const Span kTable[] = {{1.0f, 0.2f, 1},       {10.5f, 6.0f, 2},    {35.0f, 35.0f, 3},
                       {66.0f, 63.0f, 4},     {110.0f, 110.0f, 5}, {220.0f, 220.0f, 6},
                       {330.0f, 330.0f, 7},   {500.0f, 500.0f, 8}, {750.0f, 750.0f, 9},
                       {1000.0f, 1000.0f, 10}};
const float kHits[] = {0.4f, 10.0f, 35.0f, 66.0f, 110.0f, 220.0f, 330.0f, 500.0f, 750.0f, 1000.0f};
const float kMisses[] = {3.0f, 20.0f, 50.0f, 90.0f, 150.0f, 400.0f, 600.0f, 900.0f, 1200.0f, -5.0f};
constexpr COLORREF kDefault = 0xC0C0C0;

__attribute__((noipa)) COLORREF PlainScan(const Span* pSpans, int nSpans, float fVoltage) {
    const double dTolerance = 0.1f;
    const double v = fVoltage;
    for (int i = 0; i < nSpans; ++i)
        if (!(double(pSpans[i].lower) - dTolerance > v) &&
            double(pSpans[i].upper) + dTolerance >= v)
            return pSpans[i].cr;
    return kDefault;
}

template <size_t N> void Baseline(benchmark::State& state, const float (&queries)[N]) {
    std::vector<Span> spans(std::begin(kTable), std::end(kTable));
    for (auto _ : state)
        for (float v : queries) {
            benchmark::DoNotOptimize(v);
            benchmark::DoNotOptimize(PlainScan(spans.data(), int(spans.size()), v));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(N));
}

template <size_t N> void Library(benchmark::State& state, const float (&queries)[N]) {
    CVoltDoc doc;
    doc.m_nWarning = 0; // a miss answers the default colour without asking
    for (const Span& s : kTable) {
        auto* p = new CVoltage;
        p->m_fUpper = s.upper;
        p->m_fLower = s.lower;
        p->m_crColor = s.cr;
        doc.m_voltages.Add(p);
    }
    const long long nBefore = pelmora::bench::Heap().nAllocations;
    for (auto _ : state)
        for (float v : queries) {
            benchmark::DoNotOptimize(v);
            benchmark::DoNotOptimize(doc.GetVoltageColor(v));
        }
    state.counters["allocs/query"] =
        double(pelmora::bench::Heap().nAllocations - nBefore) / double(state.iterations() * N);
    state.SetItemsProcessed(state.iterations() * int64_t(N));
}

void BM_BaselineColorHit(benchmark::State& state) {
    Baseline(state, kHits);
}
void BM_BaselineColorMiss(benchmark::State& state) {
    Baseline(state, kMisses);
}
void BM_GetVoltageColorHit(benchmark::State& state) {
    Library(state, kHits);
}
void BM_GetVoltageColorMiss(benchmark::State& state) {
    Library(state, kMisses);
}
BENCHMARK(BM_BaselineColorHit);
BENCHMARK(BM_GetVoltageColorHit);
BENCHMARK(BM_BaselineColorMiss);
BENCHMARK(BM_GetVoltageColorMiss);

using pelmora::bench::AddGoal;
using pelmora::bench::Measure;
const bool kGoals[] = {
    AddGoal({"GetVoltageColor, 10 ranges, hit", "BM_GetVoltageColorHit", "BM_BaselineColorHit",
             Measure::TimeRatio, 1.1}),
    AddGoal({"GetVoltageColor, 10 ranges, miss", "BM_GetVoltageColorMiss", "BM_BaselineColorMiss",
             Measure::TimeRatio, 1.1}),
    AddGoal({"GetVoltageColor, allocations per query", "BM_GetVoltageColorMiss", "allocs/query",
             Measure::CounterAtMost, 0}),
};

} // namespace
