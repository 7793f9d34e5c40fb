// Helpers of the symbol-library tests: a fixture that leaves the registry empty, a walk of
// the registry, and a check that a stream can be drawn.
#pragma once

#include "symbols/Figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::test {

// Empties the registry before and after the test; figures left behind would leak.
class FigureRegistryTest : public testing::Test {
protected:
    void SetUp() override { CFigure::RemoveAllFigures(); }
    void TearDown() override { CFigure::RemoveAllFigures(); }
};

// Reads the registry through the protected map; never built.
struct Registry : CFigure {
    // Every entry, by code ascending.
    static std::vector<std::pair<WORD, CFigure*>> Entries() {
        std::vector<std::pair<WORD, CFigure*>> entries;
        for (POSITION pos = c_shapes.GetStartPosition(); pos;) {
            WORD w;
            void* p;
            c_shapes.GetNextAssoc(pos, w, p);
            entries.emplace_back(w, static_cast<CFigure*>(p));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    // The figures in the map's own walk order.
    static std::vector<CFigure*> InWalkOrder() {
        std::vector<CFigure*> figures;
        for (POSITION pos = c_shapes.GetStartPosition(); pos;) {
            WORD w;
            void* p;
            c_shapes.GetNextAssoc(pos, w, p);
            figures.push_back(static_cast<CFigure*>(p));
        }
        return figures;
    }
    // The map itself, for the tests that write into it as a host's subclass may.
    static CMapWordToPtr& Map() { return c_shapes; }
    // The entry for a code, nullptr when there is none.
    static CFigure* At(WORD w) {
        void* p = nullptr;
        c_shapes.Lookup(w, p);
        return static_cast<CFigure*>(p);
    }
};

inline std::vector<LONG> Stream(CFigure* pFigure) {
    std::vector<LONG> words;
    CDWordArray* pData = pFigure->GetData();
    for (int i = 0; i < pData->GetSize(); ++i)
        words.push_back(LONG(pData->GetAt(i)));
    return words;
}

// Empty when the stream is complete records closed by the end marker, else what is wrong.
inline std::string StreamFault(CFigure* pFigure) {
    using namespace pelmora::figure;
    const CDWordArray& data = *pFigure->GetData();
    int i = 0;
    for (int n; (n = RecordLength(data, i)) > 0; i += n) {
    }
    if (i == data.GetSize())
        return "no end marker";
    if (LONG(data.GetAt(i)) != kEnd)
        return "bad record at word " + std::to_string(i);
    return i + 1 == data.GetSize() ? "" : "words after the end marker";
}

} // namespace pelmora::test
