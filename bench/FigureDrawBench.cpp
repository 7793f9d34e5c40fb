// Drawing every figure of the example symbol library on the target that draws nothing, so that
// the time is the walk, the renderers and the pens and brushes they select. The baseline walks
// the same streams, reads every word of every record and offsets every point by the origin, as
// any drawing must; the ratio shows what drawing adds to that. The rotated run is shown beside.
#include "BenchSupport.h"
#include "platform/Gdi.h"
#include "symbols/Figure.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace pelmora::figure;

const std::vector<CFigure*>& Figures() {
    return pelmora::bench::UseLibrary(pelmora::bench::Library::Example);
}

// The number of records in all streams, end markers left out.
long long CountRecords() {
    long long nRecords = 0;
    for (CFigure* p : Figures()) {
        const CDWordArray& data = *p->GetData();
        for (int i = 0, n; (n = RecordLength(data, i)) > 0; i += n)
            ++nRecords;
    }
    return nRecords;
}

void Report(benchmark::State& state) {
    state.counters["figures"] = double(Figures().size());
    state.counters["records/s"] =
        benchmark::Counter(double(CountRecords()), benchmark::Counter::kIsIterationInvariantRate);
}

// The index of a record's first coordinate word (x of its first point), 0 for none.
int FirstPoint(LONG nOpcode) {
    switch (nOpcode) {
    case kLine:
    case kPolygon:
        return 3;
    case kRectangle:
    case kCycle:
    case kArc:
        return 2;
    default:
        return 0;
    }
}

__attribute__((noipa)) long long Walk(const CDWordArray& data, CPoint pt) {
    long long nSum = 0;
    const DWORD* pWords = data.GetData();
    for (int i = 0, n; (n = RecordLength(data, i)) > 0; i += n) {
        const int nFirst = FirstPoint(LONG(pWords[i]));
        for (int k = 0; k < (nFirst ? nFirst : n); ++k)
            nSum += LONG(pWords[i + k]);
        if (nFirst)
            for (int k = nFirst; k + 1 < n; k += 2)
                nSum += (LONG(pWords[i + k]) + pt.x) ^ (LONG(pWords[i + k + 1]) + pt.y);
    }
    return nSum;
}

void BM_BaselineWalk(benchmark::State& state) {
    CPoint pt(100, 100);
    for (auto _ : state) {
        long long nSum = 0;
        for (CFigure* p : Figures())
            nSum += Walk(*p->GetData(), pt);
        benchmark::DoNotOptimize(nSum);
    }
    Report(state);
}
BENCHMARK(BM_BaselineWalk);

void BM_DrawUnrotated(benchmark::State& state) {
    pelmora::NullTarget target;
    CDC dc(&target);
    CPoint pt(100, 100);
    COLORREF colors[] = {0x0000FF, 0x00FF00};
    const long long nBefore = pelmora::bench::Heap().nAllocations;
    for (auto _ : state) {
        for (CFigure* p : Figures())
            p->Draw(&dc, pt, colors, 2, 0);
    }
    state.counters["allocs/record"] = double(pelmora::bench::Heap().nAllocations - nBefore) /
                                      double(state.iterations() * CountRecords());
    Report(state);
}
BENCHMARK(BM_DrawUnrotated);

// An arbitrary angle takes the rotated paths.
void BM_DrawRotated(benchmark::State& state) {
    pelmora::NullTarget target;
    CDC dc(&target);
    CPoint pt(100, 100);
    for (auto _ : state) {
        for (CFigure* p : Figures())
            p->Draw(&dc, pt, 0x0000FF, 0.5);
    }
    Report(state);
}
BENCHMARK(BM_DrawRotated);

using pelmora::bench::AddGoal;
using pelmora::bench::Measure;
const bool kGoals[] = {
    AddGoal({"Draw on the null target", "BM_DrawUnrotated", "BM_BaselineWalk", Measure::TimeRatio,
             1.5}),
    AddGoal({"Draw: heap allocations per record", "BM_DrawUnrotated", "allocs/record",
             Measure::CounterAtMost, 0}),
};

} // namespace
