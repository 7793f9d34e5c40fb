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
    const std::vector<LONG> w = Stream(pFigure);
    size_t i = 0;
    while (i < w.size()) {
        size_t nLength;
        switch (w[i]) {
        case kEnd:
            return i + 1 == w.size() ? "" : "words after the end marker";
        case kLine:
            nLength = 7;
            break;
        case kRectangle:
        case kCycle:
            nLength = 6;
            break;
        case kArc:
            nLength = 10;
            break;
        case kPolygon:
            if (i + 2 >= w.size())
                return "polygon cut short";
            if (w[i + 2] < 0)
                return "negative polygon count";
            nLength = 3 + 2 * size_t(w[i + 2]);
            break;
        case kNextColor:
            nLength = 1;
            break;
        default:
            return "unknown opcode " + std::to_string(w[i]);
        }
        if (i + nLength > w.size())
            return "record cut short at word " + std::to_string(i);
        i += nLength;
    }
    return "no end marker";
}

} // namespace pelmora::test
