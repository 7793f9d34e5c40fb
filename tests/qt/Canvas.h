// A small white image with a painter, a QPainter target and a device context on it, and the
// picture read back as text, one character a pixel, for exact pixel checks.
#pragma once

#include "platform/Gdi.h"
#include "platform/qt/QtPainterTarget.h"

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace pelmora::test {

// Pixel characters of Art(): white '.', black '#', red 'o', blue 'b', anything else '?'.
inline constexpr COLORREF kRed = 0x0000FF;
inline constexpr COLORREF kBlue = 0xFF0000;

class Canvas {
public:
    Canvas(int nWidth, int nHeight, COLORREF crBackground = 0xFFFFFF)
        : m_image(nWidth, nHeight, QImage::Format_RGB32), m_painter(), m_target(&m_painter),
          m_dc(&m_target) {
        m_image.fill(
            QColor(GetRValue(crBackground), GetGValue(crBackground), GetBValue(crBackground)));
        m_painter.begin(&m_image);
    }

    CDC& Dc() { return m_dc; }
    QtPainterTarget& Target() { return m_target; }

    // The picture so far (the painter stays active).
    const QImage& Image() {
        m_painter.end();
        m_copy = m_image.copy();
        m_painter.begin(&m_image);
        return m_copy;
    }

    COLORREF Pixel(int x, int y) {
        const QRgb rgb = Image().pixel(x, y);
        return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
    }

    std::vector<std::string> Art() {
        const QImage& image = Image();
        std::vector<std::string> rows;
        for (int y = 0; y < image.height(); ++y) {
            std::string row;
            for (int x = 0; x < image.width(); ++x)
                row += Char(image.pixel(x, y));
            rows.push_back(row);
        }
        return rows;
    }

    // The pixels of the picture that are not the colour, as (x, y) pairs in rows.
    std::vector<std::pair<int, int>> PixelsNot(COLORREF cr) {
        const QImage& image = Image();
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb rgb = image.pixel(x, y);
                if (RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)) != cr)
                    pixels.emplace_back(x, y);
            }
        return pixels;
    }

private:
    static char Char(QRgb rgb) {
        switch (rgb & 0xFFFFFF) {
        case 0xFFFFFF:
            return '.';
        case 0x000000:
            return '#';
        case 0xFF0000:
            return 'o';
        case 0x0000FF:
            return 'b';
        default:
            return '?';
        }
    }

    QImage m_image;
    QImage m_copy;
    QPainter m_painter;
    QtPainterTarget m_target;
    CDC m_dc;
};

} // namespace pelmora::test
