/*
 * Keeps a picture as one row-major vector of COLORREFs, into which clipped pixel runs are filled
 * and focus dots inverted; reading a pixel outside the picture gives CLR_INVALID instead of
 * touching the vector.
 */
#include "platform/headless/RasterTarget.h"

#include "platform/GdiRaster.h"

#include <algorithm>

namespace pelmora {

RasterTarget::RasterTarget(int nWidth, int nHeight, COLORREF crBackground)
    : m_nWidth(std::max(nWidth, 0)), m_nHeight(std::max(nHeight, 0)),
      m_pixels(size_t(m_nWidth) * size_t(m_nHeight), crBackground) {}

COLORREF RasterTarget::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return CLR_INVALID;
    return m_pixels[size_t(y) * size_t(m_nWidth) + size_t(x)];
}

void RasterTarget::Clear(COLORREF cr) {
    std::fill(m_pixels.begin(), m_pixels.end(), cr);
}

void RasterTarget::PaintRuns(gdi::PixelSet& pixels, COLORREF cr) {
    // Runs are half-open, x0 up to but not x1, and are written without a bounds check, so they
    // must already lie inside the picture.
    for (const gdi::Run& r : pixels.Runs())
        std::fill_n(m_pixels.begin() + std::ptrdiff_t(r.y) * m_nWidth + r.x0, r.x1 - r.x0, cr);
}

void RasterTarget::Text(const DrawState&, int, int, const CString&) {}

void RasterTarget::FocusRect(const RECT& rc) {
    gdi::FocusDots(m_set, PaintClip(), Map(rc));
    for (const gdi::Run& r : m_set.Runs())
        for (int x = r.x0; x < r.x1; ++x) {
            COLORREF& px = m_pixels[size_t(r.y) * size_t(m_nWidth) + size_t(x)];
            px ^= 0xFFFFFF;
        }
}

} // namespace pelmora
