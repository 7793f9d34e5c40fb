// Drawing a sheet as a host draws one: several hundred figures of the example library placed
// on a grid, in one to three colour groups, unrotated or turned (quarter turns and arbitrary
// angles), on the target that draws nothing, so that the time is the walk, the renderers and
// the pens and brushes they select. The baseline walks the same streams of the whole sheet,
// reads every word of every record and offsets every point by the figure's origin, as any
// drawing must; the ratio shows what drawing adds to that. Sheets of 10, 100 and 1,000 show
// how the cost grows; the same walk with one call on the target a record shows how much of it
// is the target's calls.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace pelmora::figure;
using pelmora::bench::Placed;

constexpr int kSheet = 600;

// The number of records drawn for the sheet, end markers left out.
long long CountRecords(const std::vector<Placed>& sheet) {
    long long nRecords = 0;
    for (const Placed& p : sheet) {
        const CDWordArray& data = *p.pFigure->GetData();
        for (int i = 0, n; (n = RecordLength(data, i)) > 0; i += n)
            ++nRecords;
    }
    return nRecords;
}

void Report(benchmark::State& state, const std::vector<Placed>& sheet) {
    state.counters["figures"] = double(sheet.size());
    state.counters["records/s"] = benchmark::Counter(double(CountRecords(sheet)),
                                                     benchmark::Counter::kIsIterationInvariantRate);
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

// The bare walk again, with the one call on the target that every drawing record costs: a
// line's two points, or a box of the record's first two points, to the target that draws
// nothing, through its interface. Not a goal's baseline: it shows how much of what drawing adds
// to the bare walk is the target's calls.
__attribute__((noipa)) long long WalkAndCall(const CDWordArray& data, CPoint pt,
                                             pelmora::DeviceTarget& target,
                                             const pelmora::DrawState& st) {
    long long nSum = 0;
    const DWORD* pWords = data.GetData();
    for (int i = 0, n; (n = RecordLength(data, i)) > 0; i += n) {
        const LONG* pRecord = reinterpret_cast<const LONG*>(pWords + i);
        const int nFirst = FirstPoint(pRecord[0]);
        for (int k = 0; k < (nFirst ? nFirst : n); ++k)
            nSum += pRecord[k];
        if (!nFirst)
            continue;
        for (int k = nFirst; k + 1 < n; k += 2)
            nSum += (pRecord[k] + pt.x) ^ (pRecord[k + 1] + pt.y);
        const POINT a{pRecord[nFirst] + pt.x, pRecord[nFirst + 1] + pt.y};
        const POINT b =
            n > nFirst + 3 ? POINT{pRecord[nFirst + 2] + pt.x, pRecord[nFirst + 3] + pt.y} : a;
        if (pRecord[0] == kLine)
            target.Line(st, a, b);
        else
            target.Rectangle(st, RECT{a.x, a.y, b.x, b.y});
    }
    return nSum;
}

void BM_BaselineWalkAndCalls(benchmark::State& state) {
    const std::vector<Placed> sheet = pelmora::bench::Sheet(int(state.range(0)), false);
    pelmora::NullTarget target;
    const CDC dc(&target);
    const pelmora::DrawState st = dc.State();
    for (auto _ : state) {
        long long nSum = 0;
        for (const Placed& p : sheet)
            nSum += WalkAndCall(*p.pFigure->GetData(), p.pt, target, st);
        benchmark::DoNotOptimize(nSum);
    }
    Report(state, sheet);
}
BENCHMARK(BM_BaselineWalkAndCalls)->Arg(kSheet);

void BM_BaselineWalk(benchmark::State& state) {
    const std::vector<Placed> sheet = pelmora::bench::Sheet(int(state.range(0)), false);
    for (auto _ : state) {
        long long nSum = 0;
        for (const Placed& p : sheet)
            nSum += Walk(*p.pFigure->GetData(), p.pt);
        benchmark::DoNotOptimize(nSum);
    }
    Report(state, sheet);
}
BENCHMARK(BM_BaselineWalk)->Arg(10)->Arg(100)->Arg(kSheet)->Arg(1000);

void Draw(benchmark::State& state, bool bRotated) {
    const std::vector<Placed> sheet = pelmora::bench::Sheet(int(state.range(0)), bRotated);
    pelmora::NullTarget target;
    CDC dc(&target);
    const long long nBefore = pelmora::bench::Heap().nAllocations;
    for (auto _ : state)
        pelmora::bench::DrawSheet(dc, sheet);
    state.counters["allocs/record"] = double(pelmora::bench::Heap().nAllocations - nBefore) /
                                      double(state.iterations() * CountRecords(sheet));
    Report(state, sheet);
}

void BM_DrawSheet(benchmark::State& state) {
    Draw(state, false);
}
BENCHMARK(BM_DrawSheet)->Arg(10)->Arg(100)->Arg(kSheet)->Arg(1000);

void BM_DrawSheetRotated(benchmark::State& state) {
    Draw(state, true);
}
BENCHMARK(BM_DrawSheetRotated)->Arg(kSheet);

// The rotated sheet with every figure at an angle of its own rather than at one of 17: the
// sines and cosines that Draw keeps of the angles it turned by lately are not found again.
void BM_DrawSheetRotatedOwnAngles(benchmark::State& state) {
    std::vector<Placed> sheet = pelmora::bench::Sheet(int(state.range(0)), true);
    for (size_t i = 0; i < sheet.size(); ++i)
        if (sheet[i].dAngle != 0)
            sheet[i].dAngle = 0.1 + 0.001 * double(i);
    pelmora::NullTarget target;
    CDC dc(&target);
    for (auto _ : state)
        pelmora::bench::DrawSheet(dc, sheet);
    Report(state, sheet);
}
BENCHMARK(BM_DrawSheetRotatedOwnAngles)->Arg(kSheet);

using pelmora::bench::AddGoal;
using pelmora::bench::Measure;
const bool kGoals[] = {
    AddGoal({"Draw, sheet of 600, null target, unrotated", "BM_DrawSheet/600",
             "BM_BaselineWalk/600", Measure::TimeRatio, 1.5}),
    AddGoal({"Draw, sheet of 600, null target, rotated", "BM_DrawSheetRotated/600",
             "BM_BaselineWalk/600", Measure::TimeRatio, 1.5}),
    AddGoal({"Draw: heap allocations per record", "BM_DrawSheet/600", "allocs/record",
             Measure::CounterAtMost, 0}),
    AddGoal({"Draw, rotated: heap allocations per record", "BM_DrawSheetRotated/600",
             "allocs/record", Measure::CounterAtMost, 0}),
    AddGoal({"  Draw / walk with a target call a record", "BM_DrawSheet/600",
             "BM_BaselineWalkAndCalls/600", Measure::TimeRatio, pelmora::bench::kNoGoal}),
    AddGoal({"  Draw rotated / walk with a target call a record", "BM_DrawSheetRotated/600",
             "BM_BaselineWalkAndCalls/600", Measure::TimeRatio, pelmora::bench::kNoGoal}),
    AddGoal({"  Draw rotated, each figure an angle of its own", "BM_DrawSheetRotatedOwnAngles/600",
             "BM_BaselineWalk/600", Measure::TimeRatio, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: Draw, sheet of 10", "BM_DrawSheet/10", "BM_BaselineWalk/10",
             Measure::TimeRatio, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: Draw, sheet of 100", "BM_DrawSheet/100", "BM_BaselineWalk/100",
             Measure::TimeRatio, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: Draw, sheet of 1,000", "BM_DrawSheet/1000", "BM_BaselineWalk/1000",
             Measure::TimeRatio, pelmora::bench::kNoGoal}),
};

} // namespace
