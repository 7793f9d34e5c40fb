// Loading generated symbol files of 1,000 to 1,000,000 figures (about 190 bytes a figure), and
// one of 100,000 figures whose lines vary as a drawn library's do. Two baselines read the same
// file without the library's file layer: fgets and a split of every line into its tokens, which
// is what reading and cutting the text costs at least; and read with memchr for the line ends,
// which is what the machine can give at all. The peak of the heap during a load, against the
// file's size, is kept as a counter, and so are the page faults of a load: a load that frees the
// figures of the one before and finds their memory handed back to the system faults it in again.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The file of n figures, written the first time it is asked for and removed at the end.
const std::string& File(int nFigures) {
    static std::map<int, std::unique_ptr<pelmora::bench::TempFile>> files;
    auto& pFile = files[nFigures];
    if (!pFile) {
        pFile =
            std::make_unique<pelmora::bench::TempFile>("load-" + std::to_string(nFigures) + ".TXT");
        pelmora::bench::WriteFigureFile(pFile->Path(), nFigures);
    }
    return pFile->Path();
}

// A file of n figures as a drawn library has them: each of six records of a kind picked at
// random, with coordinates of one to three digits and either sign, so that no two lines look
// alike, which is where reading them byte by byte loses most to branches guessed wrong.
const std::string& VariedFile(int nFigures) {
    static std::map<int, std::unique_ptr<pelmora::bench::TempFile>> files;
    auto& pFile = files[nFigures];
    if (pFile)
        return pFile->Path();
    pFile = std::make_unique<pelmora::bench::TempFile>("load-varied-" + std::to_string(nFigures) +
                                                       ".TXT");
    std::ofstream out(pFile->Path(), std::ios::binary);
    std::mt19937 random(5);
    auto number = [&] {
        static const int kLimits[] = {9, 99, 999};
        const int nLimit = kLimits[random() % 3];
        return int(random() % unsigned(2 * nLimit + 1)) - nLimit;
    };
    static const struct {
        const char* lpszStart;
        int nNumbers;
    } kRecords[] = {{"LINE 0 1", 4}, {"RECTANGLE 2", 4}, {"CYCLE 1", 4}, {"ARC 0", 8}};
    out << "// generated\n#DEFINE GRID 40\n";
    for (int i = 0; i < nFigures; ++i) {
        out << "BEGIN N" << i << " " << (i & 0xFFFF) << " 0 0 0 -20 -20 20 20 2 0,-20 0,20\n";
        for (int k = 0; k < 6; ++k) {
            const auto& record = kRecords[random() % std::size(kRecords)];
            out << record.lpszStart;
            for (int n = 0; n < record.nNumbers; ++n)
                out << " " << number();
            out << "\n";
        }
        out << "END\n";
    }
    return pFile->Path();
}

bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void FgetsTokens(benchmark::State& state, const std::string& path) {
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

void BM_BaselineFgetsTokens(benchmark::State& state) {
    FgetsTokens(state, File(int(state.range(0))));
}

void BM_BaselineFgetsTokensVaried(benchmark::State& state) {
    FgetsTokens(state, VariedFile(int(state.range(0))));
}

void BM_BaselineReadMemchr(benchmark::State& state) {
    const std::string& path = File(int(state.range(0)));
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        long long nLines = 0;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            for (const char *p = buffer.data(), *pEnd = p + n;
                 (p = static_cast<const char*>(std::memchr(p, '\n', size_t(pEnd - p)))); ++p)
                ++nLines;
        ::close(fd);
        benchmark::DoNotOptimize(nLines);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}

void BM_OpenFigureFile(benchmark::State& state) {
    const std::string& path = File(int(state.range(0)));
    const double dBytes = double(std::filesystem::file_size(path));
    // One load from an empty registry, outside the timing, for the peak of the heap.
    CFigure::RemoveAllFigures();
    pelmora::bench::ForgetLibrary();
    const long long nBase = pelmora::bench::Heap().nLiveBytes;
    pelmora::bench::ResetPeak();
    CFigure::OpenFigureFile(path.c_str(), FALSE);
    const double dPeak = double(pelmora::bench::Heap().nPeakBytes - nBase);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        int nResult = CFigure::OpenFigureFile(path.c_str(), FALSE);
        benchmark::DoNotOptimize(nResult);
    }
    ::getrusage(RUSAGE_SELF, &after);
    state.SetBytesProcessed(state.iterations() * int64_t(dBytes));
    state.counters["figures"] = double(CFigure::GetFigureCount());
    state.counters["peak/file"] = dPeak / dBytes;
    state.counters["faults/load"] =
        double(after.ru_minflt - before.ru_minflt) / double(state.iterations());
    CFigure::RemoveAllFigures();
}

void BM_OpenFigureFileVaried(benchmark::State& state) {
    const std::string& path = VariedFile(int(state.range(0)));
    CFigure::RemoveAllFigures();
    pelmora::bench::ForgetLibrary();
    for (auto _ : state) {
        int nResult = CFigure::OpenFigureFile(path.c_str(), FALSE);
        benchmark::DoNotOptimize(nResult);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
    state.counters["figures"] = double(CFigure::GetFigureCount());
    CFigure::RemoveAllFigures();
}

// Each size once before the next, so that only one large file's pages compete for the cache.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);
}
BENCHMARK(BM_BaselineFgetsTokens)->Apply(Sizes);
BENCHMARK(BM_BaselineReadMemchr)->Apply(Sizes);
BENCHMARK(BM_OpenFigureFile)->Apply(Sizes);
BENCHMARK(BM_BaselineFgetsTokensVaried)->Unit(benchmark::kMillisecond)->Arg(100000);
BENCHMARK(BM_OpenFigureFileVaried)->Unit(benchmark::kMillisecond)->Arg(100000);

using pelmora::bench::AddGoal;
using pelmora::bench::Measure;
const bool kGoals[] = {
    AddGoal({"OpenFigureFile, 100,000 figures: of fgets+split", "BM_OpenFigureFile/100000",
             "BM_BaselineFgetsTokens/100000", Measure::SpeedShare, 1.0}),
    AddGoal({"OpenFigureFile, 100,000 figures: of read+memchr", "BM_OpenFigureFile/100000",
             "BM_BaselineReadMemchr/100000", Measure::SpeedShare, 0.25}),
    AddGoal({"OpenFigureFile, 100,000: heap peak / file size", "BM_OpenFigureFile/100000",
             "peak/file", Measure::CounterAtMost, 1.3}),
    AddGoal({"  growth: OpenFigureFile, 1,000, of fgets+split", "BM_OpenFigureFile/1000",
             "BM_BaselineFgetsTokens/1000", Measure::SpeedShare, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: OpenFigureFile, 10,000, of fgets+split", "BM_OpenFigureFile/10000",
             "BM_BaselineFgetsTokens/10000", Measure::SpeedShare, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: OpenFigureFile, 1,000,000, of fgets+split", "BM_OpenFigureFile/1000000",
             "BM_BaselineFgetsTokens/1000000", Measure::SpeedShare, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: 1,000,000: heap peak / file size", "BM_OpenFigureFile/1000000", "peak/file",
             Measure::CounterAtMost, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: 10,000: page faults per load", "BM_OpenFigureFile/10000", "faults/load",
             Measure::CounterAtMost, pelmora::bench::kNoGoal}),
    AddGoal({"  growth: 100,000: page faults per load", "BM_OpenFigureFile/100000", "faults/load",
             Measure::CounterAtMost, pelmora::bench::kNoGoal}),
    AddGoal({"  varied lines: OpenFigureFile, 100,000, of fgets+split",
             "BM_OpenFigureFileVaried/100000", "BM_BaselineFgetsTokensVaried/100000",
             Measure::SpeedShare, pelmora::bench::kNoGoal}),
};

} // namespace
