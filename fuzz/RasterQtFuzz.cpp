// Draws a random stream of calls, each with its own pen, brush and modes, on the raster target
// and on the exact QPainter target over an image: both keep GDI's geometry, so every pixel of
// the two pictures must be the same.
#include "platform/headless/RasterTarget.h"
#include "platform/qt/PictureWriter.h"
#include "platform/qt/QtPainterTarget.h"

#include <QImage>
#include <QPainter>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kSize = 48;

// Mostly near the picture, now and then anywhere in the coordinate range.
LONG Coordinate(FuzzedDataProvider& in) {
    // About one value in sixteen takes the wide range of 2^27 either way. Once the input runs out
    // the provider returns the lowest value of a range, so this test then passes and the
    // coordinate is -(1 << 27).
    if (in.ConsumeIntegralInRange(0, 15) == 0)
        return in.ConsumeIntegralInRange<LONG>(-(1 << 27), 1 << 27);
    // Half a side beyond each edge, -24 to 72, so that shapes also cross the border or miss the
    // picture.
    return in.ConsumeIntegralInRange<LONG>(-24, kSize + 24);
}

POINT AnyPoint(FuzzedDataProvider& in) {
    return POINT{Coordinate(in), Coordinate(in)};
}

COLORREF AnyColor(FuzzedDataProvider& in) {
    static const COLORREF kColors[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080};
    return kColors[in.ConsumeIntegralInRange(0, 4)];
}

pelmora::DrawState AnyState(FuzzedDataProvider& in) {
    // Fields not set below stay zero, so a state depends on the input alone and a failing run can
    // be repeated.
    pelmora::DrawState st{};
    st.pen.lopnStyle = UINT(in.ConsumeIntegralInRange(0, 7));
    const int nWidths[] = {0, 1, 1, 2, 3, 4, 5, 8, 17, 100};
    // One pen in sixteen gets any LONG as its width, negative ones included; the others pick from
    // the list, where 1 stands twice and so comes up twice as often.
    st.pen.lopnWidth.x = in.ConsumeIntegralInRange(0, 15) == 0
                             ? in.ConsumeIntegral<LONG>()
                             : nWidths[in.ConsumeIntegralInRange(0, 9)];
    st.pen.lopnColor = AnyColor(in);
    const UINT nBrushes[] = {BS_SOLID, BS_NULL, BS_HATCHED};
    st.brush.lbStyle = nBrushes[in.ConsumeIntegralInRange(0, 2)];
    st.brush.lbColor = AnyColor(in);
    st.brush.lbHatch = in.ConsumeIntegralInRange(0, 6);
    st.crBk = AnyColor(in);
    st.nBkMode = in.ConsumeBool() ? OPAQUE : TRANSPARENT;
    st.nPolyFillMode = in.ConsumeBool() ? WINDING : ALTERNATE;
    st.nArcDirection = in.ConsumeBool() ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE;
    return st;
}

// One call on both targets.
void Call(FuzzedDataProvider& in, pelmora::DeviceTarget& a, pelmora::DeviceTarget& b) {
    const pelmora::DrawState st = AnyState(in);
    const int nKind = in.ConsumeIntegralInRange(0, 7);
    // All four points are read whatever the kind, and the corners are not sorted, so a rectangle
    // may have its left beyond its right.
    const POINT p = AnyPoint(in), q = AnyPoint(in), s = AnyPoint(in), e = AnyPoint(in);
    const RECT rc{p.x, p.y, q.x, q.y};
    std::vector<POINT> pts;
    // Only the polygon and polyline kinds read a list, which may be empty or hold a single point.
    if (nKind >= 6)
        for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n)
            pts.push_back(AnyPoint(in));
    // Everything random has been read by now. Reading inside this loop would give the two targets
    // different arguments.
    for (pelmora::DeviceTarget* t : {&a, &b}) {
        switch (nKind) {
        case 0:
            t->Line(st, p, q);
            break;
        case 1:
            t->Rectangle(st, rc);
            break;
        case 2:
            t->Ellipse(st, rc);
            break;
        case 3:
            t->Arc(st, rc, s, e);
            break;
        case 4:
            t->Pie(st, rc, s, e);
            break;
        case 5:
            t->Chord(st, rc, s, e);
            break;
        case 6:
            t->Polygon(st, pts.data(), int(pts.size()));
            break;
        default:
            t->Polyline(st, pts.data(), int(pts.size()));
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool bGui = pelmora::EnsureGuiApplication();
    if (!bGui)
        std::abort();
    FuzzedDataProvider in(data, size);
    pelmora::RasterTarget raster(kSize, kSize);
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painting before the pixels are read; the target, declared
        // later, goes before the painter it points to.
        QPainter painter(&image);
        pelmora::QtPainterTarget target(&painter);
        // At most 16 calls; one that begins on the last bytes is still drawn whole, filled up with
        // range minimums.
        for (int n = 0; n < 16 && in.remaining_bytes() > 0; ++n)
            Call(in, raster, target);
    }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const QRgb rgb = image.pixel(x, y);
            // QRgb keeps red in its high colour byte and COLORREF in its lowest, so 0xFFFF0000
            // from the image becomes 0x0000FF before the compare.
            if (RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)) != raster.Pixel(x, y))
                std::abort();
        }
    return 0;
}
