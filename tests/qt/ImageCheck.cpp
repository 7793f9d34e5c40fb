// pelmora_image_check FILE WxH|any [X,Y=0xBBGGRR ...]: checks a picture's size and pixels, for
// the tests of the pelmora tool. Exit status 0 when all hold; the differences on stderr.
// pelmora_image_check FILE same:OTHER compares two pictures pixel for pixel and prints
// "same total inksame inkunion" (ink: not white); exit status 0 when they are equal, 3 when
// they differ, 1 when their sizes do.
// pelmora_image_check FILE blocks:K:OTHER checks that FILE is OTHER with every pixel made K by
// K pixels: exit status 0 when it is, 3 when not.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: pelmora_image_check FILE WxH|any [X,Y=0xBBGGRR ...]\n", stderr);
        return 2;
    }
    // Fonts for the texts of an SVG; no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    QImage image;
    if (path.endsWith(".svg")) {
        // Drawn at the size of its view box: one unit a pixel. (Reading it as an image would
        // turn its width in millimetres into pixels at another resolution.)
        QSvgRenderer svg(path);
        if (svg.isValid()) {
            image = QImage(svg.viewBox().size(), QImage::Format_RGB32);
            image.fill(Qt::magenta);
            QPainter painter(&image);
            svg.render(&painter);
        }
    } else {
        image.load(path);
    }
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read '%s' as a picture\n", argv[1]);
        return 1;
    }
    const std::string size = argv[2];
    if (size.rfind("same:", 0) == 0) {
        const QImage other(QString::fromLocal8Bit(size.c_str() + 5));
        if (other.isNull() || other.size() != image.size()) {
            std::fprintf(stderr, "'%s' is not a picture of size %dx%d\n", size.c_str() + 5,
                         image.width(), image.height());
            return 1;
        }
        long nSame = 0, nInkSame = 0, nInkUnion = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y) & 0xFFFFFF, b = other.pixel(x, y) & 0xFFFFFF;
                nSame += a == b;
                if (a != 0xFFFFFF || b != 0xFFFFFF) {
                    ++nInkUnion;
                    nInkSame += a == b;
                }
            }
        std::printf("%ld %ld %ld %ld\n", nSame, long(image.width()) * image.height(), nInkSame,
                    nInkUnion);
        return nSame == long(image.width()) * image.height() ? 0 : 3;
    }
    if (size.rfind("blocks:", 0) == 0) {
        const int k = std::atoi(size.c_str() + 7);
        const size_t colon = size.find(':', 7);
        const QImage other(QString::fromLocal8Bit(size.c_str() + colon + 1));
        if (k < 1 || colon == std::string::npos || other.isNull() ||
            image.width() != other.width() * k || image.height() != other.height() * k) {
            std::fprintf(stderr, "'%s' is not a picture of %d times the size\n", size.c_str(), k);
            return 1;
        }
        long nDiffering = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                nDiffering +=
                    (image.pixel(x, y) & 0xFFFFFF) != (other.pixel(x / k, y / k) & 0xFFFFFF);
        if (nDiffering)
            std::fprintf(stderr, "%ld pixels differ from their blocks\n", nDiffering);
        return nDiffering ? 3 : 0;
    }
    int nStatus = 0;
    int w = 0, h = 0;
    if (std::string(argv[2]) != "any" &&
        (std::sscanf(argv[2], "%dx%d", &w, &h) != 2 || image.width() != w || image.height() != h)) {
        std::fprintf(stderr, "size %dx%d, expected %s\n", image.width(), image.height(), argv[2]);
        nStatus = 1;
    }
    for (int i = 3; i < argc; ++i) {
        int x, y;
        unsigned cr;
        if (std::sscanf(argv[i], "%d,%d=%x", &x, &y, &cr) != 3 || !image.valid(x, y)) {
            std::fprintf(stderr, "bad pixel check '%s'\n", argv[i]);
            nStatus = 1;
            continue;
        }
        // The picture's RGB as a COLORREF, 0x00BBGGRR.
        const QRgb rgb = image.pixel(x, y);
        const unsigned actual =
            unsigned(qRed(rgb)) | unsigned(qGreen(rgb)) << 8 | unsigned(qBlue(rgb)) << 16;
        if (actual != cr) {
            std::fprintf(stderr, "pixel %d,%d is 0x%06X, expected 0x%06X\n", x, y, actual, cr);
            nStatus = 1;
        }
    }
    return nStatus;
}
