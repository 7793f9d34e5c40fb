// Gives arbitrary words straight to a figure's stream and draws it with any operation,
// turn, angle, position and colours on the recording, null and raster targets and, with the
// Qt backend, on a QPainter over an image. The walk and the renderers must stay inside the
// stream, whatever it holds, and leave no pen or brush behind.
#include "FuzzSupport.h"
#include "platform/headless/RasterTarget.h"
#include "platform/headless/RecordingTarget.h"
#include "symbols/Figure.h"

#ifdef PELMORA_QT
#include "platform/qt/PictureWriter.h"
#include "platform/qt/QtPainterTarget.h"

#include <QImage>
#include <QPainter>
#endif

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>

namespace {

// Mostly small words, so that opcodes, counts and separators turn up often, and now and then
// any 32-bit value.
DWORD NextWord(FuzzedDataProvider& in) {
    const uint8_t selector = in.ConsumeIntegral<uint8_t>();
    if (selector & 0x80)
        return in.ConsumeIntegral<uint32_t>();
    if (selector & 0x40)
        return DWORD(-9999 + int(selector & 0x07) - 4); // near the end and group markers
    return DWORD(LONG(int8_t(selector << 2) >> 2));
}

double AnyDouble(FuzzedDataProvider& in) {
    const uint64_t bits = in.ConsumeIntegral<uint64_t>();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void DrawOnce(CFigure& figure, CDC& dc, int nOperation, CPoint pt, COLORREF* pColors, int nColors,
              int nTurn, double dAngle) {
    const int nLive = pelmora::GdiLiveObjects();
    try {
        if (nOperation == 0)
            figure.Draw(&dc, pt, pColors, nColors, nTurn);
        else if (nOperation == 1)
            figure.Draw(&dc, pt, pColors, nColors, dAngle);
        else
            figure.Draw(&dc, pt, pColors[0], dAngle);
    } catch (CException* e) {
        // A pie's brush or a polygon's buffer that cannot be made: reported, nothing leaked.
        e->Delete();
    }
    pelmora::fuzz::CheckDrawingLeftNothing(dc, nLive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pelmora::fuzz::SilentBackend backend;
    FuzzedDataProvider in(data, size);
    const int nTarget = in.ConsumeIntegralInRange(0, 3);
    const int nOperation = in.ConsumeIntegralInRange(0, 2);
    const int nTurn = in.ConsumeIntegralInRange(-1, 4);
    const double dAngle = AnyDouble(in);
    COLORREF colors[4];
    for (COLORREF& cr : colors)
        cr = in.ConsumeIntegral<uint32_t>() & 0xFFFFFF;
    const int nColors = in.ConsumeIntegralInRange(1, 4);
    CPoint pt(in.ConsumeIntegralInRange(-100, 100), in.ConsumeIntegralInRange(-100, 100));

    CRect rc(0, 0, 1, 1);
    CFigure* pFigure = new CFigure(1, "F", rc, 0); // the registry owns it
    CDWordArray& words = *pFigure->GetData();
    while (in.remaining_bytes() > 0 && words.GetSize() < 4096)
        words.Add(NextWord(in));

    if (nTarget == 0) {
        pelmora::RecordingTarget target;
        CDC dc(&target);
        DrawOnce(*pFigure, dc, nOperation, pt, colors, nColors, nTurn, dAngle);
    } else if (nTarget == 1) {
        pelmora::NullTarget target;
        CDC dc(&target);
        DrawOnce(*pFigure, dc, nOperation, pt, colors, nColors, nTurn, dAngle);
    } else if (nTarget == 2) {
        pelmora::RasterTarget target(64, 64);
        CDC dc(&target);
        DrawOnce(*pFigure, dc, nOperation, pt + CPoint(32, 32), colors, nColors, nTurn, dAngle);
    } else {
#ifdef PELMORA_QT
        static const bool bGui = pelmora::EnsureGuiApplication();
        static QImage image(64, 64, QImage::Format_RGB32);
        if (!bGui)
            std::abort();
        QPainter painter(&image);
        pelmora::QtPainterTarget target(&painter);
        target.SetMapping(QPoint(32, 32), 1);
        CDC dc(&target);
        DrawOnce(*pFigure, dc, nOperation, pt, colors, nColors, nTurn, dAngle);
#endif
    }
    CFigure::RemoveAllFigures();
    return 0;
}
