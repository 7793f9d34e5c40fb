// Loads arbitrary bytes as a symbol file and draws every figure it leaves through each of
// the three drawing operations, unrotated and rotated, on the null target.
#include "FuzzSupport.h"
#include "symbols/Figure.h"

namespace {

// Reads the registry through the protected map.
struct Registry : CFigure {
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
        pelmora::fuzz::CheckDrawingLeftNothing(dc, nLive);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pelmora::fuzz::SilentBackend backend;
    CFigure::OpenFigureFile(pelmora::fuzz::InputFile(data, size).c_str(), FALSE);
    Registry::DrawAll();
    CFigure::RemoveAllFigures();
    return 0;
}
