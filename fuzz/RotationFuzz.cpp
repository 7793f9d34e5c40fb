// Rotations of any angle (infinities and NaNs included) applied to any point, and a figure
// drawn with any turn, angle and position: no undefined arithmetic, and the stated results
// for the angles that do not rotate.
#include "FuzzSupport.h"
#include "platform/headless/RecordingTarget.h"
#include "symbols/Figure.h"
#include "symbols/Rotation_p.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstring>

namespace {

double AnyDouble(FuzzedDataProvider& in) {
    const uint64_t bits = in.ConsumeIntegral<uint64_t>();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A figure of every record kind, as the loader builds them.
CFigure* SampleFigure() {
    using namespace pelmora::figure;
    CRect rc(-20, -20, 20, 20);
    CFigure* p = new CFigure(2, "R", rc, 0);
    const LONG stream[] = {kLine,      0, 1,   -20, -20, 20, 20,           // a diagonal
                           kRectangle, 1, -10, -10, 10,  10,               // a filled rectangle
                           kCycle,     0, -5,  -5,  5,   5,                // a circle
                           kArc,       1, -8,  -8,  8,   8,  8,  0,  0, 8, // a pie
                           kPolygon,   1, 3,   0,   -9,  9,  9,  -9, 9,    // a triangle
                           kEnd};
    for (LONG w : stream)
        p->GetData()->Add(DWORD(w));
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pelmora::fuzz::SilentBackend backend;
    FuzzedDataProvider in(data, size);
    const double dAngle = AnyDouble(in);
    const int x = in.ConsumeIntegral<int>();
    const int y = in.ConsumeIntegral<int>();

    CRotation rotation;
    rotation.SetAngle(dAngle);
    const CPoint pt = rotation.Rotate(x, y);
    // No rotation at all is exact.
    if (dAngle == 0.0 && (pt.x != x || pt.y != y))
        std::abort();
    // Each coordinate is the row times the matrix, rounded by itself.
    const double X = x * rotation.m_dMatrix[0][0] + y * rotation.m_dMatrix[1][0];
    const double Y = x * rotation.m_dMatrix[0][1] + y * rotation.m_dMatrix[1][1];
    if (pt.x != pelmora::figure::RoundHalfAway(X) || pt.y != pelmora::figure::RoundHalfAway(Y))
        std::abort();
    // A record's point read in place and moved gives the same point, moved with wrapping sums.
    const LONG xy[2] = {x, y};
    const POINT by{in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>()};
    const CPoint moved = rotation.RotateMoved(xy, by);
    if (moved.x != LONG(uint32_t(pt.x) + uint32_t(by.x)) ||
        moved.y != LONG(uint32_t(pt.y) + uint32_t(by.y)))
        std::abort();
    // The same rotation gives the same point.
    const CPoint again = rotation.Rotate(x, y);
    if (again.x != pt.x || again.y != pt.y)
        std::abort();

    static CFigure* pFigure = SampleFigure();
    CPoint pos(in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>());
    const int nTurn = in.ConsumeIntegral<int>();
    COLORREF colors[] = {0x0000FF, 0x00FF00};
    pelmora::RecordingTarget target;
    CDC dc(&target);
    const int nLive = pelmora::GdiLiveObjects();
    pFigure->Draw(&dc, pos, colors, 2, nTurn);
    pFigure->Draw(&dc, pos, colors, 2, dAngle);
    pFigure->Draw(&dc, pos, COLORREF(0), dAngle);
    pelmora::fuzz::CheckDrawingLeftNothing(dc, nLive);
    return 0;
}
