// Whole pictures drawn through a CDC: into an image, a PNG, an SVG or a PDF file.
#pragma once

#include "platform/Gdi.h"
#include "platform/qt/QtPainterTarget.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

namespace pelmora {

// Makes sure that a QGuiApplication exists, which Qt needs for fonts; true when there is
// one. Without QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY it runs on the offscreen
// platform. An application made here lives until the process ends.
bool EnsureGuiApplication();

// A picture of a fixed size in pixels. The drawing function gets a device context whose
// target paints on the picture, mapping one logical unit onto nScale pixels from the
// top-left corner; it may change the target's mapping as it goes.
class PictureWriter {
public:
    using DrawFunction = std::function<void(CDC& dc, QtPainterTarget& target)>;

    PictureWriter(int nWidth, int nHeight);

    void SetScale(int nScale) { m_nScale = nScale; }
    void SetSmooth(bool bSmooth) { m_bSmooth = bSmooth; }
    void SetBackground(COLORREF cr) { m_crBackground = cr; }
    // No background at all: a PNG keeps an alpha channel, an SVG or a PDF paints nothing
    // under the drawing.
    void SetTransparent(bool bTransparent) { m_bTransparent = bTransparent; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    // The picture as an image (RGB, 32 bits a pixel; with alpha when transparent).
    QImage Image(const DrawFunction& draw) const;
    // Writes the picture in the format that the file's extension names (.png, .svg, .pdf).
    // The file is saved as the library saves its documents (pelmora::AfxSaveSystemFile): the
    // whole picture goes into a temporary file beside it, every write and the sync checked,
    // which then takes its place; on any failure the old file stays as it was. False, with
    // the reason in *pError, when the extension is unknown, the picture cannot be made or the
    // file cannot be written.
    bool Write(const QString& path, const DrawFunction& draw, QString* pError = nullptr) const;
    bool WritePng(const QString& path, const DrawFunction& draw, QString* pError = nullptr) const;
    bool WriteSvg(const QString& path, const DrawFunction& draw, QString* pError = nullptr) const;
    bool WritePdf(const QString& path, const DrawFunction& draw, QString* pError = nullptr) const;
    // The picture's bytes in a format, "png", "svg" or "pdf". False, with the reason, when the
    // format is unknown or the picture cannot be made.
    bool Encode(const QString& format, const DrawFunction& draw, QByteArray& bytes,
                QString* pError = nullptr) const;

private:
    // Paints the background and the drawing on an active painter.
    void Draw(QPainter& painter, const DrawFunction& draw) const;
    // Encodes the picture and saves the bytes to the file.
    bool Save(const QString& path, const QString& format, const DrawFunction& draw,
              QString* pError) const;

    int m_nWidth;
    int m_nHeight;
    int m_nScale = 1;
    bool m_bSmooth = false;
    COLORREF m_crBackground = 0xFFFFFF;
    bool m_bTransparent = false;
};

} // namespace pelmora
