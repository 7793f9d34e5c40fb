/*
 * Runs a caller's drawing function against an image, an SVG or a PDF through one shared painting
 * routine, so the three outputs differ only in the device behind the painter. Each file writer
 * fills a QSaveFile and commits it last, which leaves a file already at the path as it was until
 * the new one is complete. The painter has to be ended before that commit, because the vector
 * formats finish their output at that point. PNG goes by way of the in-memory image, while SVG and
 * PDF are drawn straight into the open file.
 */
#include "platform/qt/PictureWriter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>

namespace pelmora {
namespace {

// Pictures are laid out at 96 pixels per inch, the resolution at which the default font's
// 9 points are 12 pixels.
constexpr int kDotsPerInch = 96;

// A caller that passes no pError still gets the false return; only the reason is dropped.
void SetError(QString* pError, const QString& text) {
    if (pError)
        *pError = text;
}

// Opens the file for writing through a temporary beside it.
bool OpenSave(QSaveFile& file, QString* pError) {
    if (file.open(QIODevice::WriteOnly))
        return true;
    SetError(pError,
             QStringLiteral("cannot write '%1': %2").arg(file.fileName(), file.errorString()));
    return false;
}

// Commit moves the finished temporary onto the real name. It also reports write errors that were
// held back until now, so a writer has succeeded only when this returns true.
bool CommitSave(QSaveFile& file, QString* pError) {
    if (file.commit())
        return true;
    SetError(pError,
             QStringLiteral("cannot write '%1': %2").arg(file.fileName(), file.errorString()));
    return false;
}

} // namespace

bool EnsureGuiApplication() {
    // A process can hold only one application object. If the host made a plain QCoreApplication,
    // no GUI one can be added, and the answer is false.
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    // A variable that is set but empty counts as missing here. The platform has to be chosen
    // before the constructor below, which loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication takes argc by reference and keeps using argv, so both need static storage to
    // live as long as it does.
    static int argc = 1;
    static char name[] = "pelmora";
    static char* argv[] = {name, nullptr};
    // Kept for the rest of the process: Qt's fonts and the host's painters may need it until
    // the end.
    static QGuiApplication* pApp = new QGuiApplication(argc, argv);
    return pApp != nullptr;
}

// Sizes below 1 become 1, so 0 x -5 gives a 1 x 1 picture and no device is set up with an empty
// area.
PictureWriter::PictureWriter(int nWidth, int nHeight)
    : m_nWidth(std::max(nWidth, 1)), m_nHeight(std::max(nHeight, 1)) {}

// Needs a painter that is already active. The width and height are pixels of the picture and do
// not grow with the scale: 200 x 100 at scale 2 has room for 100 x 50 logical units.
void PictureWriter::Draw(QPainter& painter, const DrawFunction& draw) const {
    QtPainterTarget target(&painter);
    target.SetMapping(QPoint(0, 0), m_nScale);
    target.SetSmooth(m_bSmooth);
    // For an opaque image this fill is what first gives the pixels a value, since Image clears
    // only transparent ones.
    if (!m_bTransparent)
        painter.fillRect(QRect(0, 0, m_nWidth, m_nHeight),
                         QColor(GetRValue(m_crBackground), GetGValue(m_crBackground),
                                GetBValue(m_crBackground)));
    CDC dc(&target);
    // An empty std::function would throw when called; without one the picture is just its
    // background.
    if (draw)
        draw(dc, target);
}

QImage PictureWriter::Image(const DrawFunction& draw) const {
    EnsureGuiApplication();
    // Beyond 2^28 pixels (a gigabyte) a picture is refused before any memory is asked for;
    // whether so large a request fails cleanly depends on the system's allocator.
    constexpr qint64 kMaxPixels = qint64(1) << 28;
    // Widened before multiplying: 70000 x 70000 is 4,900,000,000, which does not fit in a 32-bit
    // int. 16384 x 16384 is exactly 2^28 and still passes.
    if (qint64(m_nWidth) * m_nHeight > kMaxPixels)
        return QImage();
    QImage image(m_nWidth, m_nHeight,
                 m_bTransparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A size the image cannot have (no memory for it) gives a null image, drawn on by nobody.
    if (image.isNull())
        return image;
    // A new QImage holds uninitialised memory, and Draw paints no background in this case.
    if (m_bTransparent)
        image.fill(Qt::transparent);
    // 96 / 0.0254 is 3779.53, rounded to 3780 dots per metre. It is set before the painter starts
    // so that font sizes in points come out at this resolution.
    image.setDotsPerMeterX(int(kDotsPerInch / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(kDotsPerInch / 0.0254 + 0.5));
    QPainter painter(&image);
    Draw(painter, draw);
    painter.end();
    return image;
}

// Only the part after the last dot counts, in any case: "plot.v2.PNG" is written as PNG. A name
// without a dot has an empty suffix and ends in the error, with no file touched.
bool PictureWriter::Write(const QString& path, const DrawFunction& draw, QString* pError) const {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return WritePng(path, draw, pError);
    if (suffix == QLatin1String("svg"))
        return WriteSvg(path, draw, pError);
    if (suffix == QLatin1String("pdf"))
        return WritePdf(path, draw, pError);
    SetError(pError,
             QStringLiteral("'%1': the picture's name must end in .png, .svg or .pdf").arg(path));
    return false;
}

// The picture is made before the file is opened, so a size that cannot be made leaves no temporary
// behind. Image gives null both above its pixel limit and when memory runs out, and both get the
// same message.
bool PictureWriter::WritePng(const QString& path, const DrawFunction& draw, QString* pError) const {
    const QImage image = Image(draw);
    if (image.isNull()) {
        SetError(pError, QStringLiteral("'%1': a picture of %2 x %3 pixels is too large to make")
                             .arg(path)
                             .arg(m_nWidth)
                             .arg(m_nHeight));
        return false;
    }
    QSaveFile file(path);
    if (!OpenSave(file, pError))
        return false;
    // The format is named because the image is saved to a device, not to a path whose extension
    // could tell it.
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        SetError(pError, QStringLiteral("cannot write '%1' as PNG").arg(path));
        return false;
    }
    return CommitSave(file, pError);
}

bool PictureWriter::WriteSvg(const QString& path, const DrawFunction& draw, QString* pError) const {
    EnsureGuiApplication();
    QSaveFile file(path);
    if (!OpenSave(file, pError))
        return false;
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(QSize(m_nWidth, m_nHeight));
    // With the view box equal to the size, one SVG user unit is one picture pixel.
    svg.setViewBox(QRect(0, 0, m_nWidth, m_nHeight));
    svg.setResolution(kDotsPerInch);
    QPainter painter;
    if (!painter.begin(&svg)) {
        file.cancelWriting();
        SetError(pError, QStringLiteral("cannot write '%1' as SVG").arg(path));
        return false;
    }
    Draw(painter, draw);
    // The generator writes the document out when painting ends, so a commit before this would lack
    // the drawing.
    painter.end();
    return CommitSave(file, pError);
}

bool PictureWriter::WritePdf(const QString& path, const DrawFunction& draw, QString* pError) const {
    EnsureGuiApplication();
    QSaveFile file(path);
    if (!OpenSave(file, pError))
        return false;
    {
        // The inner block destroys the painter and the writer before the file they write to is
        // committed.
        QPdfWriter pdf(&file);
        pdf.setResolution(kDotsPerInch);
        // One page exactly the picture's size, without margins.
        const QSizeF points(m_nWidth * 72.0 / kDotsPerInch, m_nHeight * 72.0 / kDotsPerInch);
        // A point is 1/72 inch, so 960 x 480 pixels make a page of 720 x 360 points.
        pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            file.cancelWriting();
            SetError(pError, QStringLiteral("cannot write '%1' as PDF").arg(path));
            return false;
        }
        Draw(painter, draw);
        painter.end();
    }
    return CommitSave(file, pError);
}

} // namespace pelmora
