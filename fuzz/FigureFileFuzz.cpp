// Loads arbitrary bytes as a symbol file, checks that every stream it leaves is drawable and
// every focus point reachable or safely refused, and empties the registry again.
#include "FuzzSupport.h"
#include "symbols/Figure.h"

#include <cstdlib>

namespace {

// Reads the registry through the protected map.
struct Registry : CFigure {
    static void CheckStreams() {
        using namespace pelmora::figure;
        for (POSITION pos = c_shapes.GetStartPosition(); pos;) {
            WORD w;
            void* p;
            c_shapes.GetNextAssoc(pos, w, p);
            CDWordArray& data = *static_cast<CFigure*>(p)->GetData();
            int i = 0;
            for (int n; (n = RecordLength(data, i)) > 0; i += n) {
            }
            // Every stream ends with the end marker right after its last complete record.
            if (i != data.GetSize() - 1 || LONG(data[i]) != kEnd)
                std::abort();
            static_cast<CFigure*>(p)->GetFocus(0);
            static_cast<CFigure*>(p)->GetFocus(-1);
            static_cast<CFigure*>(p)->GetFocus(1000);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pelmora::fuzz::SilentBackend backend;
    CFigure::OpenFigureFile(pelmora::fuzz::InputFile(data, size).c_str(), TRUE);
    Registry::CheckStreams();
    CFigure::FindFigure(7, 110.0f);
    CFigure::RemoveAllFigures();
    return 0;
}
