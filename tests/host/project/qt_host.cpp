// A host that draws through the installed Qt backend: a rectangle figure of its own, on an
// image and into a PNG, with the pixels where the device context put them.
#include <pelmora/Pelmora.h>
#include <pelmora/Qt.h>

#include <QImage>

#include <cstdio>

int main() {
    if (!pelmora::EnsureGuiApplication()) {
        std::fprintf(stderr, "no Qt application\n");
        return 1;
    }
    // RECTANGLE, solid fill, (0,0)-(10,10), then the end marker.
    CRect rc(0, 0, 10, 10);
    auto* pFigure = new CFigure(4000, "host box", rc, 0);
    for (LONG w : {2L, 1L, 0L, 0L, 10L, 10L, -9999L})
        pFigure->GetData()->Add(DWORD(w));

    pelmora::PictureWriter writer(20, 20);
    const auto draw = [&](CDC& dc, pelmora::QtPainterTarget&) {
        CPoint at(5, 5);
        pFigure->Draw(&dc, at, RGB(255, 0, 0), 0.0);
    };
    const QImage image = writer.Image(draw);
    int nFailures = 0;
    auto expect = [&](int x, int y, QRgb want) {
        if ((image.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF)) {
            std::fprintf(stderr, "pixel (%d,%d) is %06X, expected %06X\n", x, y,
                         unsigned(image.pixel(x, y) & 0xFFFFFF), unsigned(want & 0xFFFFFF));
            ++nFailures;
        }
    };
    expect(5, 5, qRgb(255, 0, 0));   // outline, top left
    expect(14, 14, qRgb(255, 0, 0)); // outline, bottom right: right and bottom left out
    expect(15, 15, qRgb(255, 255, 255));
    expect(4, 4, qRgb(255, 255, 255));
    QString error;
    if (!writer.WritePng("host.png", draw, &error)) {
        std::fprintf(stderr, "PNG not written: %s\n", error.toUtf8().constData());
        ++nFailures;
    }
    CFigure::RemoveAllFigures();
    std::printf("qt host: %d failure(s)\n", nFailures);
    return nFailures == 0 ? 0 : 1;
}
