/*
 * Renders a picture by handing a caller's drawing function a CDC whose QtPainterTarget paints on
 * an image, an SVG generator or a PDF writer. The file-writing calls lead to Save, which has
 * Encode build the bytes in memory and then puts them on disk; Encode takes a PNG from Image and
 * paints the other two formats itself. These paths meet in Draw, so the size, scale, smoothing and
 * background settings act alike in them. Failures come back as false or a null image, and
 * exceptions raised while saving become text.
 */
#include "platform/qt/PictureWriter.h"

#include "platform/File.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pelmora {
namespace {

// Pictures are laid out at 96 pixels per inch, the resolution at which the default font's
// 9 points are 12 pixels.
constexpr int kDotsPerInch = 96;

// Callers may pass null when they don't want the reason.
void SetError(QString* pError, const QString& text) {
    if (pError)
        *pError = text;
}

// Why a file could not be written, in the words the system's own tools use, for the tools'
// English messages.
QString SaveFailure(CException* e) {
    // Any exception other than a CFileException is reported as a lack of memory. For a file
    // exception, m_lOsError is read as an errno value.
    const auto* pFile = dynamic_cast<CFileException*>(e);
    if (!pFile)
        return QStringLiteral("out of memory");
    switch (pFile->m_lOsError) {
    case ENODEV:
        return QStringLiteral("not a regular file");
    case EISDIR:
        return QStringLiteral("a folder, not a file");
    default:
        return QString::fromLocal8Bit(std::strerror(int(pFile->m_lOsError)));
    }
}

} // namespace

bool EnsureGuiApplication() {
    // Qt allows one application object per process, so an existing one is used as it is. A plain
    // QCoreApplication has no GUI support and gives false.
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    // The platform has to be settled before the constructor below, which loads the platform
    // plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does;
    // hence the statics.
    static int argc = 1;
    static char name[] = "pelmora";
    static char* argv[] = {name, nullptr};
    // Kept for the rest of the process: Qt's fonts and the host's painters may need it until
    // the end.
    static QGuiApplication* pApp = new QGuiApplication(argc, argv);
    return pApp != nullptr;
}

// A width or height of zero or less becomes 1, so the later code can count on a positive size.
PictureWriter::PictureWriter(int nWidth, int nHeight)
    : m_nWidth(std::max(nWidth, 1)), m_nHeight(std::max(nHeight, 1)) {}

void PictureWriter::Draw(QPainter& painter, const DrawFunction& draw) const {
    QtPainterTarget target(&painter);
    target.SetMapping(QPoint(0, 0), m_nScale);
    target.SetSmooth(m_bSmooth);
    // The background is painted directly in picture pixels, so it covers the whole picture
    // whatever the scale. On an opaque image it also gives the pixels their first defined values.
    if (!m_bTransparent)
        painter.fillRect(QRect(0, 0, m_nWidth, m_nHeight),
                         QColor(GetRValue(m_crBackground), GetGValue(m_crBackground),
                                GetBValue(m_crBackground)));
    CDC dc(&target);
    if (draw)
        draw(dc, target);
}

QImage PictureWriter::Image(const DrawFunction& draw) const {
    EnsureGuiApplication();
    // Beyond 2^28 pixels (a gigabyte) a picture is refused before any memory is asked for;
    // whether so large a request fails cleanly depends on the system's allocator.
    constexpr qint64 kMaxPixels = qint64(1) << 28;
    // The product is taken in 64 bits, as 65536 x 65536 would overflow an int. 16384 x 16384 is
    // exactly 2^28 and passes; one more column is refused.
    if (qint64(m_nWidth) * m_nHeight > kMaxPixels)
        return QImage();
    QImage image(m_nWidth, m_nHeight,
                 m_bTransparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A size the image cannot have (no memory for it) gives a null image, drawn on by nobody.
    if (image.isNull())
        return image;
    // A new QImage holds uninitialised pixels. Draw skips the background for a transparent
    // picture, so they are cleared here.
    if (m_bTransparent)
        image.fill(Qt::transparent);
    // 96 / 0.0254 is about 3779.5, which rounds to 3780 dots per metre.
    image.setDotsPerMeterX(int(kDotsPerInch / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(kDotsPerInch / 0.0254 + 0.5));
    QPainter painter(&image);
    Draw(painter, draw);
    // Painting ends here so that the image has no active painter when it is returned.
    painter.end();
    return image;
}

bool PictureWriter::Write(const QString& path, const DrawFunction& draw, QString* pError) const {
    // Only the part after the last dot counts, in any case: "plot.v2.PNG" gives "png".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("svg") ||
        suffix == QLatin1String("pdf"))
        return Save(path, suffix, draw, pError);
    SetError(pError,
             QStringLiteral("'%1': the picture's name must end in .png, .svg or .pdf").arg(path));
    return false;
}

bool PictureWriter::WritePng(const QString& path, const DrawFunction& draw, QString* pError) const {
    return Save(path, QStringLiteral("png"), draw, pError);
}

bool PictureWriter::WriteSvg(const QString& path, const DrawFunction& draw, QString* pError) const {
    return Save(path, QStringLiteral("svg"), draw, pError);
}

bool PictureWriter::WritePdf(const QString& path, const DrawFunction& draw, QString* pError) const {
    return Save(path, QStringLiteral("pdf"), draw, pError);
}

bool PictureWriter::Save(const QString& path, const QString& format, const DrawFunction& draw,
                         QString* pError) const {
    QByteArray bytes;
    QString why;
    // Encoding comes first, so a picture that can't be made fails before the file is touched.
    if (!Encode(format, draw, bytes, &why)) {
        SetError(pError, QStringLiteral("'%1': %2").arg(path, why));
        return false;
    }
    CException* pFailure = AfxTryAll([&] {
        AfxSaveSystemFile(QFile::encodeName(path).toStdString(), [&](CFile& file) {
            // In pieces that a UINT counts, each written whole or raising the failure.
            constexpr qsizetype kPiece = qsizetype(1) << 30;
            // A picture of 2.5 GiB goes out as two pieces of 1 GiB and one of half a GiB; empty
            // bytes make no write.
            for (qsizetype i = 0; i < bytes.size(); i += kPiece)
                file.Write(bytes.constData() + i, UINT(std::min(kPiece, bytes.size() - i)));
        });
    });
    if (!pFailure)
        return true;
    // The message is built before Delete, since SaveFailure reads the exception.
    SetError(pError, QStringLiteral("cannot write '%1': %2").arg(path, SaveFailure(pFailure)));
    pFailure->Delete();
    return false;
}

bool PictureWriter::Encode(const QString& format, const DrawFunction& draw, QByteArray& bytes,
                           QString* pError) const {
    EnsureGuiApplication();
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == QLatin1String("png")) {
        // A null image stands for both the pixel limit and a failed allocation, so they share one
        // message.
        const QImage image = Image(draw);
        if (image.isNull()) {
            SetError(pError, QStringLiteral("a picture of %1 x %2 pixels is too large to make")
                                 .arg(m_nWidth)
                                 .arg(m_nHeight));
            return false;
        }
        if (!image.save(&buffer, "PNG")) {
            SetError(pError, QStringLiteral("cannot encode the picture as PNG"));
            return false;
        }
        return true;
    }
    if (format == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        // Size and view box agree, so one SVG unit is one picture pixel.
        svg.setSize(QSize(m_nWidth, m_nHeight));
        svg.setViewBox(QRect(0, 0, m_nWidth, m_nHeight));
        svg.setResolution(kDotsPerInch);
        QPainter painter;
        if (!painter.begin(&svg)) {
            SetError(pError, QStringLiteral("cannot encode the picture as SVG"));
            return false;
        }
        Draw(painter, draw);
        // The generator writes its document to the buffer when painting ends, so the result of end
        // decides success.
        return painter.end();
    }
    if (format == QLatin1String("pdf")) {
        QPdfWriter pdf(&buffer);
        // With this resolution the painter's units are picture pixels, as in the other formats. An
        // 800 x 600 picture gives a page of 600 x 450 points.
        pdf.setResolution(kDotsPerInch);
        // One page exactly the picture's size, without margins.
        const QSizeF points(m_nWidth * 72.0 / kDotsPerInch, m_nHeight * 72.0 / kDotsPerInch);
        pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            SetError(pError, QStringLiteral("cannot encode the picture as PDF"));
            return false;
        }
        Draw(painter, draw);
        return painter.end();
    }
    // Format names are compared case-sensitively: "PNG" ends up here, while Write lower-cases the
    // extension first.
    SetError(pError, QStringLiteral("unknown picture format '%1'").arg(format));
    return false;
}

} // namespace pelmora
