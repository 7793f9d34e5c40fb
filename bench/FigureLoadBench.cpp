// Loading a generated symbol file of 100,000 figures (about 19 MB). The baseline reads the same
// file with fgets and splits every line into its tokens, without the library's file layer, so
// the share shows how close the loader comes to reading and cutting the text at all. The peak
// of the heap during a load, against the file's size, is kept as a counter.
#include "BenchSupport.h"
#include "symbols/Figure.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kFigures = 100000;

const std::string& File() {
    static const std::string path = pelmora::bench::MakeFigureFile(kFigures);
    static const struct Remover {
        ~Remover() { std::filesystem::remove(path); }
    } remover;
    return path;
}

bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void BM_BaselineFgetsTokens(benchmark::State& state) {
    const std::string& path = File();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        char szLine[256];
        long long nTokens = 0, nSum = 0;
        while (std::fgets(szLine, sizeof szLine, f)) {
            for (const char* p = szLine; *p;) {
                while (*p && IsSeparator(*p))
                    ++p;
                if (!*p)
                    break;
                const char* pStart = p;
                while (*p && !IsSeparator(*p))
                    ++p;
                ++nTokens;
                nSum += (p - pStart) + *pStart;
            }
        }
        std::fclose(f);
        benchmark::DoNotOptimize(nTokens);
        benchmark::DoNotOptimize(nSum);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_BaselineFgetsTokens)->Unit(benchmark::kMillisecond);

void BM_OpenFigureFile(benchmark::State& state) {
    const std::string& path = File();
    const double dBytes = double(std::filesystem::file_size(path));
    // One load from an empty registry, outside the timing, for the peak of the heap.
    CFigure::RemoveAllFigures();
    pelmora::bench::ForgetLibrary();
    const long long nBase = pelmora::bench::Heap().nLiveBytes;
    pelmora::bench::ResetPeak();
    CFigure::OpenFigureFile(path.c_str(), FALSE);
    const double dPeak = double(pelmora::bench::Heap().nPeakBytes - nBase);
    for (auto _ : state) {
        int nResult = CFigure::OpenFigureFile(path.c_str(), FALSE);
        benchmark::DoNotOptimize(nResult);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(dBytes));
    state.counters["figures"] = double(CFigure::GetFigureCount());
    state.counters["peak/file"] = dPeak / dBytes;
    CFigure::RemoveAllFigures();
}
BENCHMARK(BM_OpenFigureFile)->Unit(benchmark::kMillisecond);

using pelmora::bench::AddGoal;
using pelmora::bench::Measure;
const bool kGoals[] = {
    AddGoal({"OpenFigureFile, 100,000 figures: speed", "BM_OpenFigureFile",
             "BM_BaselineFgetsTokens", Measure::SpeedShare, 0.6}),
    AddGoal({"OpenFigureFile: heap peak / file size", "BM_OpenFigureFile", "peak/file",
             Measure::CounterAtMost, 1.5}),
};

} // namespace
