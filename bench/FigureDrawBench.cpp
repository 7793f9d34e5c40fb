// Drawing every figure of the example symbol library on a target that draws nothing, so that
// the time is the walk, the renderers and the pens and brushes they make. The baseline walks
// the same streams record by record without drawing, so the ratio shows what drawing adds;
// the rotated runs show what the rotation adds to the unrotated one.
#include "platform/Gdi.h"
#include "symbols/Figure.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The figures of the example library, loaded once, read through the protected registry.
struct Library : CFigure {
    static const std::vector<CFigure*>& Figures() {
        static const std::vector<CFigure*> figures = [] {
            CFigure::OpenFigureFile(PELMORA_SOURCE_DIR "/examples/Figure.TXT", FALSE);
            std::vector<CFigure*> all;
            for (POSITION pos = c_shapes.GetStartPosition(); pos;) {
                WORD w;
                void* p;
                c_shapes.GetNextAssoc(pos, w, p);
                all.push_back(static_cast<CFigure*>(p));
            }
            return all;
        }();
        return figures;
    }
};

const std::vector<CFigure*>& Figures() {
    return Library::Figures();
}

// The number of records in all streams, end markers left out.
int CountRecords() {
    int nRecords = 0;
    for (CFigure* p : Figures()) {
        const CDWordArray& data = *p->GetData();
        for (int i = 0, n; (n = pelmora::figure::RecordLength(data, i)) > 0; i += n)
            ++nRecords;
    }
    return nRecords;
}

void Report(benchmark::State& state) {
    state.counters["figures"] = double(Figures().size());
    state.counters["records/s"] =
        benchmark::Counter(double(CountRecords()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BaselineWalk(benchmark::State& state) {
    for (auto _ : state) {
        long long nSum = 0;
        for (CFigure* p : Figures()) {
            const CDWordArray& data = *p->GetData();
            for (int i = 0, n; (n = pelmora::figure::RecordLength(data, i)) > 0; i += n)
                nSum += LONG(data.GetAt(i));
        }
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
    for (auto _ : state) {
        for (CFigure* p : Figures())
            p->Draw(&dc, pt, colors, 2, 0);
    }
    Report(state);
}
BENCHMARK(BM_DrawUnrotated);

// A turn number of 1 (a half turn) and an arbitrary angle take the same rotated paths.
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

} // namespace
