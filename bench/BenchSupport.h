// What the benchmarks share: the table of goals that `make bench` prints, the heap counters
// that the allocation and peak-memory figures come from, and the generated symbol files.
#pragma once

#include "symbols/Figure.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pelmora::bench {

// How a row of the table is judged.
enum class Measure {
    TimeRatio,    // library time / baseline time, at most the goal
    SpeedShare,   // baseline time / library time (the library's share of the baseline's speed),
                  // at least the goal
    CounterAtMost // a counter of the library's benchmark, at most the goal
};

// One row: a path of the library, the benchmark that measures it, the baseline it is held
// against (or the counter it is judged by) and the goal. Registered by the benchmark files.
struct Goal {
    const char* path;
    const char* library;  // the library's benchmark, by name
    const char* baseline; // the baseline's benchmark, or the counter's name for CounterAtMost
    Measure measure;
    double goal;
};

// Enters a row in the table; returns true so that it can initialise a static.
bool AddGoal(const Goal& goal);

// Heap operations and bytes of this process through operator new, counted since it started.
struct HeapCounts {
    long long nAllocations;
    long long nLiveBytes;
    long long nPeakBytes;
};
HeapCounts Heap();
// Lowers the peak to what is live now, so that a later Heap().nPeakBytes is the peak since.
void ResetPeak();

// A symbol file of nFigures definitions of six primitives each in the temporary folder, the
// codes running through all 65536 values. Every nRangeEvery-th figure carries a voltage range
// (0: none). The caller removes the file.
std::string MakeFigureFile(int nFigures, int nRangeEvery = 0);

// The registered figures in the registry's own order, read through the protected registry.
struct Registry : CFigure {
    static std::vector<CFigure*> InOrder();
};

// The registries the benchmarks draw and search. Each benchmark asks for its own when it starts,
// since the loader's benchmark replaces whatever is registered.
enum class Library {
    None,
    Example,  // examples/Figure.TXT
    Generated // 20,000 generated figures, one in fifty with a voltage range
};
// Loads the library unless it is the one registered; answers its figures in registry order.
const std::vector<CFigure*>& UseLibrary(Library library);
// Tells UseLibrary that the registry was changed behind its back.
void ForgetLibrary();

} // namespace pelmora::bench
