// Finding figures in a registry of 20,000 loaded from a generated symbol file, of which one in
// fifty carries a voltage range. By code: held against std::unordered_map::find over the same
// codes, with the plant-type mapping done on the baseline's side too. By plant type 7 and a
// voltage: held against a bare first-match scan of the same figures in the registry's order.
#include "BenchSupport.h"
#include "symbols/Figure.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

const std::vector<CFigure*>& Figures() {
    return pelmora::bench::UseLibrary(pelmora::bench::Library::Generated);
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

// Plant types of registered codes and of a few missing ones, spread over the registry.
std::vector<WORD> PlantTypes() {
    std::vector<WORD> types;
    for (WORD w = 0; w < 7; ++w)
        types.push_back(w);
    for (WORD w = 12; w < 500; w += 37)
        types.push_back(w);
    for (unsigned w = 500; w < 65536; w += 1499)
        types.push_back(WORD(w));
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
    std::unordered_map<uint16_t, CFigure*> map;
    for (CFigure* p : Figures())
        map[p->m_wType] = p;
    const std::vector<WORD> types = PlantTypes();
    for (auto _ : state)
        for (WORD w : types) {
            benchmark::DoNotOptimize(w);
            benchmark::DoNotOptimize(MapFind(map, w));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(types.size()));
}
BENCHMARK(BM_BaselineUnorderedMapFind);

void BM_FindFigureByCode(benchmark::State& state) {
    Figures();
    const std::vector<WORD> types = PlantTypes();
    for (auto _ : state)
        for (WORD w : types) {
            benchmark::DoNotOptimize(w);
            benchmark::DoNotOptimize(CFigure::FindFigure(w, 0.0f));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(types.size()));
}
BENCHMARK(BM_FindFigureByCode);

void BM_BaselineScanByVoltage(benchmark::State& state) {
    const std::vector<CFigure*> figures = Figures();
    for (auto _ : state)
        for (float v : kVoltages) {
            benchmark::DoNotOptimize(v);
            benchmark::DoNotOptimize(ScanFind(figures, v));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kVoltages)));
}
BENCHMARK(BM_BaselineScanByVoltage);

void BM_FindFigureByVoltage(benchmark::State& state) {
    Figures();
    for (auto _ : state)
        for (float v : kVoltages) {
            benchmark::DoNotOptimize(v);
            benchmark::DoNotOptimize(CFigure::FindFigure(7, v));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kVoltages)));
}
BENCHMARK(BM_FindFigureByVoltage);

using pelmora::bench::AddGoal;
using pelmora::bench::Measure;
const bool kGoals[] = {
    AddGoal({"FindFigure(code)", "BM_FindFigureByCode", "BM_BaselineUnorderedMapFind",
             Measure::TimeRatio, 1.2}),
    AddGoal({"FindFigure(7, kV)", "BM_FindFigureByVoltage", "BM_BaselineScanByVoltage",
             Measure::TimeRatio, 1.5}),
};

} // namespace
