// The colour query runs once per element the host paints. Its cost is measured against a
// baseline that does the same coverage test over a plain array of floats, so the ratio shows
// what the document and the pointer array add.
#include "voltage/VoltDoc.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

struct Span {
    float upper, lower;
    COLORREF cr;
};

const std::vector<Span> kTable = {{1.0f, 0.2f, 1},     {10.5f, 6.0f, 2},    {35.0f, 35.0f, 3},
                                  {110.0f, 66.0f, 4},  {220.0f, 220.0f, 5}, {330.0f, 330.0f, 6},
                                  {500.0f, 500.0f, 7}, {750.0f, 750.0f, 8}};
const float kQueries[] = {0.4f, 10.0f, 35.0f, 110.0f, 220.0f, 330.0f, 500.0f, 750.0f};

void BM_BaselinePlainScan(benchmark::State& state) {
    const double tol = 0.1f;
    for (auto _ : state) {
        for (float v : kQueries) {
            COLORREF cr = 0xC0C0C0;
            for (const Span& s : kTable)
                if (!(double(s.lower) - tol > v) && double(s.upper) + tol >= v) {
                    cr = s.cr;
                    break;
                }
            benchmark::DoNotOptimize(cr);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kQueries)));
}
BENCHMARK(BM_BaselinePlainScan);

void BM_GetVoltageColor(benchmark::State& state) {
    CVoltDoc doc;
    for (const Span& s : kTable) {
        auto* p = new CVoltage;
        p->m_fUpper = s.upper;
        p->m_fLower = s.lower;
        p->m_crColor = s.cr;
        doc.m_voltages.Add(p);
    }
    for (auto _ : state)
        for (float v : kQueries)
            benchmark::DoNotOptimize(doc.GetVoltageColor(v));
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kQueries)));
}
BENCHMARK(BM_GetVoltageColor);

} // namespace
