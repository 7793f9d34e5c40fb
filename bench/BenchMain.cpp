// The benchmark program: runs every benchmark in repetitions, shows Google
// Benchmark's own report, then the table of each path's ratio against its baseline from the
// medians of the same run, with its goal and whether it is met.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The benchmarks run on one thread; the counters are written by whichever thread allocates,
// without locked instructions, so that counting costs the measured code next to nothing.
std::atomic<long long> g_nAllocations{0};
// Live bytes are sums of malloc_usable_size, not of the sizes asked for. Allocate adds and Release
// subtracts the same measure for a block, so the two cancel exactly.
std::atomic<long long> g_nLiveBytes{0};
// High-water mark of g_nLiveBytes, raised in Allocate; ResetPeak brings it back down to the live
// figure.
std::atomic<long long> g_nPeakBytes{0};

// A separate load and store instead of fetch_add, so the totals are exact only while one thread at
// a time allocates or frees.
void Bump(std::atomic<long long>& n, long long nDelta) {
    n.store(n.load(std::memory_order_relaxed) + nDelta, std::memory_order_relaxed);
}

void* Allocate(std::size_t n) {
    // malloc(0) may return null, which the next test would take for exhausted memory, so an empty
    // request asks for one byte.
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    Bump(g_nAllocations, 1);
    Bump(g_nLiveBytes, static_cast<long long>(malloc_usable_size(p)));
    const long long nLive = g_nLiveBytes.load(std::memory_order_relaxed);
    if (nLive > g_nPeakBytes.load(std::memory_order_relaxed))
        g_nPeakBytes.store(nLive, std::memory_order_relaxed);
    return p;
}

void Release(void* p) {
    if (!p)
        return;
    // The size has to be read before free, since the block may not be queried afterwards.
    Bump(g_nLiveBytes, -static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

// A function-local static, because AddGoal runs from the initialisers of static kGoals arrays in
// other source files, whose order is not fixed. The vector is built on the first call, whichever
// file comes first.
std::vector<pelmora::bench::Goal>& Goals() {
    static std::vector<pelmora::bench::Goal> goals;
    return goals;
}

// Keeps the median of every benchmark's repetitions (or its only run) while passing
// everything on to the console.
class TableReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        double dTime = 0; // real time per iteration, ns
        std::map<std::string, double> counters;
    };

    // A median replaces whatever is stored under its name, and a plain run is taken only while no
    // median is there. With a single repetition there is no median, so that run supplies the
    // figures.
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // The key is the function name plus its arguments, without the suffixes for
            // repetitions and the like that the full run name carries, so it matches the plain
            // names in the goals.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            Result& r = m_results[name];
            if (run.run_type == Run::RT_Aggregate || !m_medians.count(name)) {
                // The adjusted time is in the run's own unit. Bringing it to nanoseconds lets
                // benchmarks with different units be divided by each other: 2.5 ms becomes 2.5 *
                // 1e6 = 2,500,000.
                r.dTime = run.GetAdjustedRealTime() * Scale(run.time_unit);
                for (const auto& [key, counter] : run.counters)
                    r.counters[key] = counter.value;
                if (run.run_type == Run::RT_Aggregate)
                    m_medians[name] = true;
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    // Null means that nothing was reported under the name, as when a filter on the command line
    // left the benchmark out.
    const Result* Find(const std::string& name) const {
        auto it = m_results.find(name);
        return it == m_results.end() ? nullptr : &it->second;
    }

private:
    static double Scale(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1;
        }
    }
    std::map<std::string, Result> m_results;
    // Names whose entry in m_results came from a median; only the presence of the key is tested.
    std::map<std::string, bool> m_medians;
};

void PrintTable(const TableReporter& reporter) {
    using pelmora::bench::Measure;
    std::printf("\n%-44s %12s %14s  %s\n", "path", "measured", "goal", "");
    int nMet = 0, nShown = 0;
    for (const auto& g : Goals()) {
        const auto* pLib = reporter.Find(g.library);
        double dValue = 0;
        // Stays true only while every figure the row needs has been found; otherwise the row is
        // printed as "not run" and left out of both totals.
        bool bKnown = pLib != nullptr;
        const char* pszUnit = "x";
        if (bKnown && g.measure == Measure::CounterAtMost) {
            // For this measure g.baseline names a counter of the library's own benchmark, so no
            // second benchmark is looked up.
            auto it = pLib->counters.find(g.baseline);
            bKnown = it != pLib->counters.end();
            if (bKnown)
                dValue = it->second;
            pszUnit = "";
        } else if (bKnown) {
            const auto* pBase = reporter.Find(g.baseline);
            // Both times must be above zero, as either may be the divisor below. With 150 ns for
            // the library and 100 ns for the baseline, TimeRatio gives 1.5 and SpeedShare about
            // 0.67.
            bKnown = pBase && pLib->dTime > 0 && pBase->dTime > 0;
            if (bKnown)
                dValue = g.measure == Measure::TimeRatio ? pLib->dTime / pBase->dTime
                                                         : pBase->dTime / pLib->dTime;
        }
        char szGoal[32];
        if (g.measure == Measure::SpeedShare)
            std::snprintf(szGoal, sizeof szGoal, ">= %.0f%%", g.goal * 100);
        else
            std::snprintf(szGoal, sizeof szGoal, "<= %.2f%s", g.goal, pszUnit);
        if (!bKnown) {
            std::printf("%-44s %12s %14s  %s\n", g.path, "-", szGoal, "not run");
            continue;
        }
        // The unrounded value is judged, so a ratio of 1.5004 against a goal of 1.5 prints as
        // "1.500x" and still counts as not met.
        const bool bMet = g.measure == Measure::SpeedShare ? dValue >= g.goal : dValue <= g.goal;
        char szValue[32];
        if (g.measure == Measure::SpeedShare)
            std::snprintf(szValue, sizeof szValue, "%.0f%%", dValue * 100);
        else
            std::snprintf(szValue, sizeof szValue, "%.3f%s", dValue, pszUnit);
        std::printf("%-44s %12s %14s  %s\n", g.path, szValue, szGoal, bMet ? "met" : "NOT MET");
        ++nShown;
        nMet += bMet;
    }
    std::printf("%d of %d goals met\n", nMet, nShown);
}

// Matches by prefix, so "--benchmark_repetitions" also finds "--benchmark_repetitions=3".
bool HasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(flag, 0) == 0)
            return true;
    return false;
}

} // namespace

// These replacements serve the whole program, so Heap() also counts what the benchmark library and
// the standard containers allocate. All forms share Allocate and Release, which keeps the live
// total balanced.
void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // A noexcept function must not let bad_alloc out, which would end the program; failure is
    // reported as null instead.
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
// The size passed in is ignored: Release must subtract the usable size that Allocate added, which
// can be larger.
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}

namespace pelmora::bench {

bool AddGoal(const Goal& goal) {
    Goals().push_back(goal);
    return true;
}

HeapCounts Heap() {
    return {g_nAllocations.load(), g_nLiveBytes.load(), g_nPeakBytes.load()};
}

void ResetPeak() {
    g_nPeakBytes.store(g_nLiveBytes.load());
}

std::string MakeFigureFile(int nFigures, int nRangeEvery) {
    // The process id keeps simultaneous runs apart, and the two parameters keep differently shaped
    // files apart. The same parameters within one process give the same path, and the file is
    // overwritten.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("pelmora-bench-" + std::to_string(::getpid()) + "-" +
                         std::to_string(nFigures) + "-" + std::to_string(nRangeEvery) + ".TXT"))
                           .string();
    std::ofstream out(path, std::ios::binary);
    out << "// generated\n#DEFINE GRID 40\n";
    for (int i = 0; i < nFigures; ++i) {
        const bool bRange = nRangeEvery > 0 && i % nRangeEvery == 0;
        // With nRangeEvery 50, figure 100 gets lower bound 2 and upper bound 7, while figure 101
        // gets 0 and 0. Lower bounds start again from 0 after 1000 ranged figures.
        const int nLower = bRange ? (i / nRangeEvery) % 1000 : 0;
        // The code is the low 16 bits of the index, so figure 65536 repeats code 0; files of up to
        // 65536 figures have distinct codes.
        out << "BEGIN \"\xCD\xBC\xB7\xFB " << i << "\" " << (i & 0xFFFF) << " 0 "
            << (bRange ? nLower + 5 : 0) << " " << nLower << " -20 -20 20 20 2 0,-20 0,20\n"
            << "LINE 0 1 0 -20 0 -8\n"
            << "RECTANGLE 2 -6 -8 6 8\n"
            << "CYCLE 1 -2 8 2 12\n"
            << "ARC 0 -8 -4 0 4 0 0 -8 0\n"
            << "POLYGON 1 3 -6,4 6,4 0,16\n"
            << "LINE 0 1 0 8 0 20\n"
            << "END\n";
    }
    return path;
}

std::vector<CFigure*> Registry::InOrder() {
    std::vector<CFigure*> all;
    for (POSITION pos = c_shapes.GetStartPosition(); pos;) {
        WORD w;
        void* p;
        c_shapes.GetNextAssoc(pos, w, p);
        all.push_back(static_cast<CFigure*>(p));
    }
    return all;
}

namespace {
Library g_library = Library::None;
// Cached pointers to the registered figures, valid only while the registry stays as UseLibrary
// left it.
std::vector<CFigure*> g_figures;
} // namespace

const std::vector<CFigure*>& UseLibrary(Library library) {
    if (library == g_library)
        return g_figures;
    if (library == Library::Example) {
        CFigure::OpenFigureFile(PELMORA_SOURCE_DIR "/examples/Figure.TXT", FALSE);
    } else {
        // 20,000 figures stay below 65536, so no code occurs twice; every fiftieth has a range,
        // 400 in all.
        const std::string path = MakeFigureFile(20000, 50);
        CFigure::OpenFigureFile(path.c_str(), FALSE);
        std::filesystem::remove(path);
    }
    g_library = library;
    g_figures = Registry::InOrder();
    return g_figures;
}

// Dropping the pointers along with the mark makes the next UseLibrary load again, even for the
// library it loaded last.
void ForgetLibrary() {
    g_library = Library::None;
    g_figures.clear();
}

} // namespace pelmora::bench

int main(int argc, char** argv) {
    // Medians of repetitions unless the caller chooses otherwise. Google Benchmark's random
    // interleaving (1.7.1) is left off: with the QPainter benchmarks in the same run it reported
    // medians for the lookup baselines that their own calls cannot reach (nanoseconds for a scan
    // that takes a hundred microseconds), so the table would compare the wrong figures.
    std::vector<char*> args(argv, argv + argc);
    // args holds bare pointers into these strings, so they must outlive the call to Initialize.
    std::string sRepetitions = "--benchmark_repetitions=5";
    std::string sAggregates = "--benchmark_report_aggregates_only=true";
    if (!HasFlag(argc, argv, "--benchmark_repetitions")) {
        args.push_back(sRepetitions.data());
        args.push_back(sAggregates.data());
    }
    int nArgs = int(args.size());
    // Initialize takes out the flags it knows and lowers nArgs; anything left besides the program
    // name is reported and ends the run with 1.
    benchmark::Initialize(&nArgs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nArgs, args.data()))
        return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Must follow the run, which fills the reporter. Goals that are not met show only in the
    // table; the exit code stays 0.
    PrintTable(reporter);
    return 0;
}
