// What the benchmarks share: the table of goals that `make bench` prints, the heap counters
// that the allocation and peak-memory figures come from, the generated symbol and colour files,
// and the sheet of placed figures that the drawing benchmarks draw.
#pragma once

#include <pelmora/Pelmora.h>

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
// The goal of a row shown without one, to tell how a cost grows with the size of the work.
inline constexpr double kNoGoal = -1;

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

// A file in the temporary folder, named after this process, removed when the object goes.
class TempFile {
public:
    explicit TempFile(const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Writes a symbol file of nFigures definitions of six primitives each, the codes running
// through all 65536 values. Every nRangeEvery-th figure carries a voltage range (0: none).
void WriteFigureFile(const std::string& path, int nFigures, int nRangeEvery = 0);

// One range of a colour file.
struct ColorRange {
    float upper, lower;
    COLORREF cr;
    int width;
};
// nRanges ranges of the kind a network has, from 0.4 kV upwards, none touching the next.
std::vector<ColorRange> ColorRanges(int nRanges);
// Writes a voltage-colour file (the document's binary format) of the ranges.
void WriteColorFile(const std::string& path, const std::vector<ColorRange>& ranges);

// The registered figures in the registry's own walk order, read as a host can, through a
// class of its own derived from CFigure.
struct Registry : CFigure {
    static std::vector<CFigure*> InOrder();
};

// The registries the benchmarks draw and search. Each benchmark asks for its own when it starts,
// since the loader's benchmark replaces whatever is registered.
enum class Library {
    None,
    Example,      // examples/Figure.TXT
    Generated2k,  // 2,000 generated figures, one in fifty with a voltage range
    Generated20k, // 20,000 of them
    Generated200k // 200,000 of them, of which the last of each of the 65,536 codes stay
};
// Loads the library unless it is the one registered; answers its figures in registry order.
const std::vector<CFigure*>& UseLibrary(Library library);
// Tells UseLibrary that the registry was changed behind its back.
void ForgetLibrary();

// A figure placed on a sheet as a host places it: where, in which colours, turned how.
struct Placed {
    CFigure* pFigure;
    CPoint pt;
    int nColors;   // 1 to 3 colours of kColors
    int nTurn;     // half turns, for the unrotated and quarter-turn calls
    double dAngle; // radians, for the rotated calls; 0 for the others
};
inline COLORREF kColors[] = {0x0000FF, 0x00A000, 0xC08000};
// nPlaced figures of the example library on a grid of nColumns, cycling through the figures, the
// colour counts and (for bRotated) the angles: every fourth a quarter-turn call, the rest an
// arbitrary angle.
std::vector<Placed> Sheet(int nPlaced, bool bRotated, int nColumns = 25, int nSpacing = 48);
// Draws the sheet on the DC as a host draws each placed figure.
void DrawSheet(CDC& dc, const std::vector<Placed>& sheet);

} // namespace pelmora::bench
