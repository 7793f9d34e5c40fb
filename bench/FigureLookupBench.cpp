// Finding figures as a host does while it paints. By code, in a small registry (the example
// library's 40 figures, in cache, half the plant types missing) and in one of 20,000 loaded from
// a generated file: held against std::unordered_map::find over the same codes, with the
// plant-type mapping done on the baseline's side too. By plant type 7 and a voltage, over
// registries of 2,000, 20,000 and 65,536 figures (the last from a file of 200,000, of which
// the last of each code stays): held against a bare first-match scan of the same figures in the
// registry's order.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

using pelmora::bench::Library;

Library LibraryOf(int nArg) {
    switch (nArg) {
    case 0:
        return Library::Example;
    case 2:
        return Library::Generated2k;
    case 20:
        return Library::Generated20k;
    default:
        return Library::Generated200k;
    }
}

// The type code a plant type other than 7 is drawn with, as the library maps it.
WORD TypeCodeOf(WORD wPlantType) {
    if (wPlantType <= 6)
        return WORD(wPlantType + 1);
    if (wPlantType == 11)
        return 40;
    if (wPlantType < 500)
        return WORD(wPlantType + 53);
    return wPlantType;
}
// The plant type that draws with a code, 0xFFFF for none; TypeCodeOf undoes it.
WORD PlantTypeOf(WORD wType) {
    if (wType == 40)
        return 11;
    if (wType >= 1 && wType <= 7)
        return WORD(wType - 1);
    if (wType >= 60 && wType < 553)
        return WORD(wType - 53);
    return wType >= 500 ? wType : 0xFFFF;
}

// Sixty-four plant types, half of them drawn by a registered figure and half by none, mixed.
std::vector<WORD> PlantTypes(const std::vector<CFigure*>& figures) {
    std::vector<WORD> hits, misses;
    for (CFigure* p : figures) {
        const WORD w = PlantTypeOf(p->m_wType);
        if (w != 0xFFFF && w != 7 && TypeCodeOf(w) == p->m_wType)
            hits.push_back(w);
    }
    std::unordered_map<uint16_t, bool> known;
    for (CFigure* p : figures)
        known[p->m_wType] = true;
    for (unsigned w = 12; misses.size() < 32 && w < 65536; w += 97)
        if (w != 7 && !known.count(TypeCodeOf(WORD(w))))
            misses.push_back(WORD(w));
    std::vector<WORD> types;
    for (size_t i = 0; i < 32 && !hits.empty(); ++i) {
        types.push_back(hits[i * 7 % hits.size()]);
        types.push_back(misses[i % misses.size()]);
    }
    return types;
}

// Voltages that the first ranged figure, a middle one, a late one and none hold.
const float kVoltages[] = {2.5f, 100.5f, 250.5f, 390.5f, 2000.0f, -1.0f};

__attribute__((noipa)) CFigure* MapFind(const std::unordered_map<uint16_t, CFigure*>& map,
                                        WORD wPlantType) {
    auto it = map.find(TypeCodeOf(wPlantType));
    return it == map.end() ? nullptr : it->second;
}

__attribute__((noipa)) CFigure* ScanFind(const std::vector<CFigure*>& figures, float fVoltage) {
    for (CFigure* p : figures)
        if (p->m_fUpper > fVoltage && p->m_fLower < fVoltage)
            return p;
    return nullptr;
}

void BM_BaselineUnorderedMapFind(benchmark::State& state) {
    const std::vector<CFigure*>& figures =
        pelmora::bench::UseLibrary(LibraryOf(int(state.range(0))));
    std::unordered_map<uint16_t, CFigure*> map;
    for (CFigure* p : figures)
        map[p->m_wType] = p;
    const std::vector<WORD> types = PlantTypes(figures);
    for (auto _ : state)
        for (WORD w : types) {
            benchmark::DoNotOptimize(w);
            benchmark::DoNotOptimize(MapFind(map, w));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(types.size()));
}
BENCHMARK(BM_BaselineUnorderedMapFind)->Arg(0)->Arg(20);

void BM_FindFigureByCode(benchmark::State& state) {
    const std::vector<CFigure*>& figures =
        pelmora::bench::UseLibrary(LibraryOf(int(state.range(0))));
    std::unordered_map<uint16_t, CFigure*> map;
    for (CFigure* p : figures)
        map[p->m_wType] = p;
    const std::vector<WORD> types = PlantTypes(figures);
    for (WORD w : types)
        if (CFigure::FindFigure(w, 0.0f) != MapFind(map, w)) {
            state.SkipWithError("FindFigure answers another figure than the map");
            return;
        }
    for (auto _ : state)
        for (WORD w : types) {
            benchmark::DoNotOptimize(w);
            benchmark::DoNotOptimize(CFigure::FindFigure(w, 0.0f));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(types.size()));
}
BENCHMARK(BM_FindFigureByCode)->Arg(0)->Arg(20);

void BM_BaselineScanByVoltage(benchmark::State& state) {
    const std::vector<CFigure*> figures =
        pelmora::bench::UseLibrary(LibraryOf(int(state.range(0))));
    // The scan must answer what the library answers, or its time says nothing: a full run once
    // gave 17 ns for 20,000 figures, which no scan of them can take.
    for (float v : kVoltages)
        if (ScanFind(figures, v) != CFigure::FindFigure(7, v)) {
            state.SkipWithError("the scan answers another figure than FindFigure");
            return;
        }
    for (auto _ : state)
        for (float v : kVoltages) {
            benchmark::DoNotOptimize(v);
            benchmark::DoNotOptimize(ScanFind(figures, v));
        }
    state.counters["figures"] = double(figures.size());
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kVoltages)));
}
BENCHMARK(BM_BaselineScanByVoltage)->Arg(2)->Arg(20)->Arg(200);

void BM_FindFigureByVoltage(benchmark::State& state) {
    const std::vector<CFigure*>& figures =
        pelmora::bench::UseLibrary(LibraryOf(int(state.range(0))));
    for (float v : kVoltages)
        if (CFigure::FindFigure(7, v) != ScanFind(figures, v)) {
            state.SkipWithError("FindFigure answers another figure than the scan");
            return;
        }
    for (auto _ : state)
        for (float v : kVoltages) {
            benchmark::DoNotOptimize(v);
            benchmark::DoNotOptimize(CFigure::FindFigure(7, v));
        }
    state.counters["figures"] = double(figures.size());
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kVoltages)));
}
BENCHMARK(BM_FindFigureByVoltage)->Arg(2)->Arg(20)->Arg(200);

using pelmora::bench::AddGoal;
using pelmora::bench::Measure;
const bool kGoals[] = {
    AddGoal({"FindFigure(code), 40 figures, half missing", "BM_FindFigureByCode/0",
             "BM_BaselineUnorderedMapFind/0", Measure::TimeRatio, 1.2}),
    AddGoal({"FindFigure(code), 20,000 figures", "BM_FindFigureByCode/20",
             "BM_BaselineUnorderedMapFind/20", Measure::TimeRatio, 1.2}),
    AddGoal({"FindFigure(7, kV), 20,000 figures", "BM_FindFigureByVoltage/20",
             "BM_BaselineScanByVoltage/20", Measure::TimeRatio, 1.3}),
    AddGoal({"  growth: FindFigure(7, kV), 2,000 figures", "BM_FindFigureByVoltage/2",
             "BM_BaselineScanByVoltage/2", Measure::TimeRatio, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: FindFigure(7, kV), 65,536 of 200k", "BM_FindFigureByVoltage/200",
             "BM_BaselineScanByVoltage/200", Measure::TimeRatio, pelmora::bench::kNoGoal}),
};

} // namespace
