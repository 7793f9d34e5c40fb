// The benchmark program: runs every benchmark in repetitions, shows Google
// Benchmark's own report, then the table of each path's ratio against its baseline from the
// medians of the same run, with its goal and whether it is met.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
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

// Keeps every repetition of every benchmark (CPU time per iteration and the counters) while
// passing the aggregates on to the console, so that the table's medians and spreads come from
// the repetitions themselves.
class TableReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        // CPU time per iteration of each repetition, ns. Every benchmark runs on one thread, so
        // this is the time its own work took; on a machine that other work keeps busy the wall
        // clock also counts the slices it waited for a core.
        std::vector<double> times;
        std::map<std::string, std::vector<double>> counters;
    };

    void ReportRuns(const std::vector<Run>& reports) override {
        std::vector<Run> shown;
        for (const Run& run : reports) {
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median" || run.aggregate_name == "cv")
                    shown.push_back(run);
                continue;
            }
            if (run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            Result& r = m_results[name];
            r.times.push_back(run.GetAdjustedCPUTime() * Scale(run.time_unit));
            for (const auto& [key, counter] : run.counters)
                r.counters[key].push_back(counter.value);
        }
        // The repetitions come one by one and then their aggregates; a benchmark run once has
        // no aggregates and is shown as it ran.
        if (shown.empty() && !reports.empty() && reports.front().repetitions <= 1)
            shown = reports;
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    const Result* Find(const std::string& name) const {
        auto it = m_results.find(name);
        return it == m_results.end() || it->second.times.empty() ? nullptr : &it->second;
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
};

// The median, least and greatest of a list of values.
struct Spread {
    double dMedian, dMin, dMax;
};
Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double dMedian = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {dMedian, values.front(), values.back()};
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string s1, s5, s15;
    in >> s1 >> s5 >> s15;
    return s1 + " " + s5 + " " + s15;
}

// The table: for a ratio, the ratio of the medians, and as its spread the least and greatest
// ratio that the repetitions allow (fastest library run against slowest baseline run, and the
// other way round). A goal is met when the ratio of the medians meets it.
void PrintTable(const TableReporter& reporter) {
    using pelmora::bench::Measure;
    std::printf("\n%-52s %9s %19s %11s  %s\n", "path", "median", "min-max", "goal", "");
    int nMet = 0, nShown = 0;
    size_t nRepetitions = 0;
    for (const auto& g : Goals()) {
        const auto* pLib = reporter.Find(g.library);
        Spread value{};
        bool bKnown = pLib != nullptr;
        const char* pszUnit = "x";
        if (bKnown && g.measure == Measure::CounterAtMost) {
            auto it = pLib->counters.find(g.baseline);
            bKnown = it != pLib->counters.end();
            if (bKnown)
                value = SpreadOf(it->second);
            pszUnit = "";
        } else if (bKnown) {
            const auto* pBase = reporter.Find(g.baseline);
            bKnown = pBase != nullptr;
            if (bKnown) {
                const Spread lib = SpreadOf(pLib->times), base = SpreadOf(pBase->times);
                bKnown = lib.dMin > 0 && base.dMin > 0;
                if (g.measure == Measure::SpeedShare)
                    value = {base.dMedian / lib.dMedian, base.dMin / lib.dMax,
                             base.dMax / lib.dMin};
                else
                    value = {lib.dMedian / base.dMedian, lib.dMin / base.dMax,
                             lib.dMax / base.dMin};
                nRepetitions = std::max({nRepetitions, pLib->times.size(), pBase->times.size()});
            }
        }
        const bool bGoal = g.goal >= 0;
        char szGoal[32] = "";
        if (bGoal && g.measure == Measure::SpeedShare)
            std::snprintf(szGoal, sizeof szGoal, ">= %.0f%%", g.goal * 100);
        else if (bGoal)
            std::snprintf(szGoal, sizeof szGoal, "<= %.2f%s", g.goal, pszUnit);
        if (!bKnown) {
            std::printf("%-52s %9s %19s %11s  %s\n", g.path, "-", "", szGoal, "not run");
            continue;
        }
        char szValue[32], szSpread[48];
        if (g.measure == Measure::SpeedShare) {
            std::snprintf(szValue, sizeof szValue, "%.0f%%", value.dMedian * 100);
            std::snprintf(szSpread, sizeof szSpread, "%.0f-%.0f%%", value.dMin * 100,
                          value.dMax * 100);
        } else {
            std::snprintf(szValue, sizeof szValue, "%.3f%s", value.dMedian, pszUnit);
            std::snprintf(szSpread, sizeof szSpread, "%.3f-%.3f%s", value.dMin, value.dMax,
                          pszUnit);
        }
        const char* pszVerdict = "";
        if (bGoal) {
            const bool bMet = g.measure == Measure::SpeedShare ? value.dMedian >= g.goal
                                                               : value.dMedian <= g.goal;
            pszVerdict = bMet ? "met" : "NOT MET";
            ++nShown;
            nMet += bMet;
        }
        std::printf("%-52s %9s %19s %11s  %s\n", g.path, szValue, szSpread, szGoal, pszVerdict);
    }
    std::printf("%d of %d goals met; medians of %zu repetitions, each spread the least and "
                "greatest ratio the repetitions give; load average %s\n",
                nMet, nShown, nRepetitions, LoadAverage().c_str());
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

TempFile::TempFile(const std::string& name)
    : m_path((std::filesystem::temp_directory_path() /
              ("pelmora-bench-" + std::to_string(::getpid()) + "-" + name))
                 .string()) {}

TempFile::~TempFile() {
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
}

void WriteFigureFile(const std::string& path, int nFigures, int nRangeEvery) {
    std::ofstream out(path, std::ios::binary);
    out << "// generated\n#DEFINE GRID 40\n";
    for (int i = 0; i < nFigures; ++i) {
        const bool bRange = nRangeEvery > 0 && i % nRangeEvery == 0;
        const int nLower = bRange ? (i / nRangeEvery) % 1000 : 0;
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
}

std::vector<ColorRange> ColorRanges(int nRanges) {
    // The usual levels first, then narrow bands above them.
    static const float kLevels[][2] = {
        {0.2f, 1.0f},     {6.0f, 10.5f},    {35.0f, 35.0f},   {63.0f, 66.0f},   {110.0f, 110.0f},
        {220.0f, 220.0f}, {330.0f, 330.0f}, {500.0f, 500.0f}, {750.0f, 750.0f}, {1000.0f, 1000.0f}};
    std::vector<ColorRange> ranges;
    for (int i = 0; i < nRanges; ++i) {
        float fLower, fUpper;
        if (i < int(std::size(kLevels))) {
            fLower = kLevels[i][0];
            fUpper = kLevels[i][1];
        } else {
            fLower = 1100.0f + 10.0f * float(i);
            fUpper = fLower + 2.0f;
        }
        ranges.push_back({fUpper, fLower, COLORREF(0x010203 * (i + 1)), 1 + i % 3});
    }
    return ranges;
}

void WriteColorFile(const std::string& path, const std::vector<ColorRange>& ranges) {
    // Little-endian words: magic, DC colour, default colour, count; then per range upper and
    // lower (floats), colour (32 bits) and width (16 bits).
    std::ofstream out(path, std::ios::binary);
    auto put = [&](const void* p, size_t n) { out.write(static_cast<const char*>(p), long(n)); };
    const DWORD header[] = {CVoltDoc::c_FileType, 0x0000FF, 0xC0C0C0, DWORD(ranges.size())};
    put(header, sizeof header);
    for (const ColorRange& r : ranges) {
        const WORD wWidth = WORD(r.width);
        put(&r.upper, 4);
        put(&r.lower, 4);
        put(&r.cr, 4);
        put(&wWidth, 2);
    }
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
        CFigure::OpenFigureFile(PELMORA_EXAMPLES_DIR "/Figure.TXT", FALSE);
    } else {
        const int nFigures = library == Library::Generated2k    ? 2000
                             : library == Library::Generated20k ? 20000
                                                                : 200000;
        TempFile file("lookup-" + std::to_string(nFigures) + ".TXT");
        WriteFigureFile(file.Path(), nFigures, 50);
        CFigure::OpenFigureFile(file.Path().c_str(), FALSE);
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

std::vector<Placed> Sheet(int nPlaced, bool bRotated, int nColumns, int nSpacing) {
    const std::vector<CFigure*>& figures = UseLibrary(Library::Example);
    std::vector<Placed> sheet;
    for (int i = 0; i < nPlaced; ++i) {
        Placed p{};
        // Skip through the library by a step prime to its size, so that neighbours differ.
        p.pFigure = figures[size_t(i) * 7 % figures.size()];
        p.pt = CPoint(nSpacing / 2 + (i % nColumns) * nSpacing,
                      nSpacing / 2 + (i / nColumns) * nSpacing);
        p.nColors = 1 + i % 3;
        if (bRotated) {
            if (i % 4 == 0)
                p.nTurn = 1 + (i / 4) % 3;
            else
                p.dAngle = 0.1 + 0.37 * double(i % 17);
        }
        sheet.push_back(p);
    }
    return sheet;
}

void DrawSheet(CDC& dc, const std::vector<Placed>& sheet) {
    for (const Placed& p : sheet) {
        CPoint pt = p.pt;
        if (p.dAngle != 0)
            p.pFigure->Draw(&dc, pt, kColors, p.nColors, p.dAngle);
        else
            p.pFigure->Draw(&dc, pt, kColors, p.nColors, p.nTurn);
    }
}

} // namespace pelmora::bench

int main(int argc, char** argv) {
    // Five repetitions of at least 0.2 s each unless the caller chooses otherwise; every
    // repetition is kept for the table, the console shows each benchmark's median and spread.
    // Google Benchmark's random interleaving (1.7.1) is left off: with the QPainter benchmarks
    // in the same run it reported medians for the lookup baselines that their own calls cannot
    // reach (nanoseconds for a scan that takes a hundred microseconds), so the table would
    // compare the wrong figures.
    std::vector<char*> args(argv, argv + argc);
    std::string sRepetitions = "--benchmark_repetitions=5";
    std::string sMinTime = "--benchmark_min_time=0.2";
    if (!HasFlag(argc, argv, "--benchmark_repetitions"))
        args.push_back(sRepetitions.data());
    if (!HasFlag(argc, argv, "--benchmark_min_time"))
        args.push_back(sMinTime.data());
    int nArgs = int(args.size());
    benchmark::Initialize(&nArgs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nArgs, args.data()))
        return 1;
    std::printf("load average at the start: %s\n", LoadAverage().c_str());
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable(reporter);
    return 0;
}
