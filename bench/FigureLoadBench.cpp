// Loading generated symbol files of growing size: the time should grow linearly. The
// baseline reads the same file line by line through the same file layer and does nothing
// else, so the ratio shows what cutting tokens and building figures add.
#include "platform/File.h"
#include "symbols/Figure.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A symbol file of nFigures definitions of six primitives each, the codes running through
// all 65536 values so that larger files also replace figures of the same code.
std::string MakeFile(int nFigures) {
    std::string path =
        (std::filesystem::temp_directory_path() /
         ("pelmora-bench-" + std::to_string(::getpid()) + "-" + std::to_string(nFigures) + ".TXT"))
            .string();
    std::ofstream out(path, std::ios::binary);
    out << "// generated\n#DEFINE GRID 40\n";
    for (int i = 0; i < nFigures; ++i) {
        out << "BEGIN \"\xCD\xBC\xB7\xFB " << i << "\" " << (i & 0xFFFF) << " 0 " << (i % 1000 + 1)
            << " " << (i % 1000) << " -20 -20 20 20 2 0,-20 0,20\n"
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

void BM_BaselineReadLines(benchmark::State& state) {
    const int nFigures = int(state.range(0));
    const std::string path = MakeFile(nFigures);
    for (auto _ : state) {
        CStdioFile file;
        file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeText);
        char szLine[256];
        int nLines = 0;
        while (file.ReadString(szLine, 255))
            ++nLines;
        benchmark::DoNotOptimize(nLines);
    }
    state.SetComplexityN(nFigures);
    std::filesystem::remove(path);
}
BENCHMARK(BM_BaselineReadLines)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_OpenFigureFile(benchmark::State& state) {
    const int nFigures = int(state.range(0));
    const std::string path = MakeFile(nFigures);
    for (auto _ : state) {
        int nResult = CFigure::OpenFigureFile(path.c_str(), FALSE);
        benchmark::DoNotOptimize(nResult);
    }
    state.SetComplexityN(nFigures);
    state.counters["figures"] = nFigures;
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    CFigure::RemoveAllFigures();
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenFigureFile)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
