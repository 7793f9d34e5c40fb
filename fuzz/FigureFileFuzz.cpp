// Loads arbitrary bytes as a symbol file, checks that every stream it leaves is drawable,
// draws every figure unrotated and rotated, and empties the registry again.
#include "FuzzSupport.h"
#include "platform/Gdi.h"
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

    // Every figure through each of the three operations, with and without a rotation; the
    // walk and the renderers must stay inside the stream and leave no pen or brush behind.
    static void DrawAll() {
        pelmora::NullTarget target;
        CDC dc(&target);
        const int nLive = pelmora::GdiLiveObjects();
        COLORREF colors[] = {0x0000FF, 0x00FF00};
        CPoint pt(100, 100);
        for (POSITION pos = c_shapes.GetStartPosition(); pos;) {
            WORD w;
            void* p;
            c_shapes.GetNextAssoc(pos, w, p);
            CFigure* pFigure = static_cast<CFigure*>(p);
            pFigure->Draw(&dc, pt, colors, 2, 0);
            pFigure->Draw(&dc, pt, colors, 2, 1);
            pFigure->Draw(&dc, pt, colors, 2, 0.7);
            pFigure->Draw(&dc, pt, 0x000000, 0.0);
        }
        if (pelmora::GdiLiveObjects() != nLive || dc.GetCurrentPen() != GetStockObject(BLACK_PEN) ||
            dc.GetCurrentBrush() != GetStockObject(WHITE_BRUSH))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pelmora::fuzz::SilentBackend backend;
    CFigure::OpenFigureFile(pelmora::fuzz::InputFile(data, size).c_str(), TRUE);
    Registry::CheckStreams();
    Registry::DrawAll();
    CFigure::FindFigure(7, 110.0f);
    CFigure::RemoveAllFigures();
    return 0;
}
