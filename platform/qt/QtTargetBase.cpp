/*
 * Puts sets of pixels, text and the focus rectangle on a QPainter. A set of pixels goes either
 * straight into the rows of the painter's image or out as fillRect calls, depending on whether
 * DirectSurface() finds bits it may write. PaintClip() leaves that surface in m_surface for
 * PaintRuns(), so it has to run first in a drawing call. In a batch both the clip and the surface
 * come from one lookup, which goes stale if the painter's transform, clipping, opacity or
 * composition mode changes before the batch ends. Text and the focus rectangle do change the
 * painter, and so work under a PainterState.
 */
#include "platform/qt/QtTargetBase.h"

#include "platform/Gbk.h"
#include "platform/GdiRaster.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace pelmora {
namespace {

using gdi::Box;
using gdi::Point;

} // namespace

QColor Colour(COLORREF cr) {
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

// Guards on one painter must end in the reverse order of their making, since save() and restore()
// work as a stack.
PainterState::PainterState(QPainter* p) : m_p(p) {
    m_p->save();
}

PainterState::~PainterState() {
    m_p->restore();
}

QtTargetBase::QtTargetBase(QPainter* pPainter)
    : m_pPainter(pPainter), m_sFamily(QString::fromUtf8("宋体")) {}

void QtTargetBase::SetMapping(QPoint origin, int nScale) {
    PixelTarget::SetMapping(POINT{origin.x(), origin.y()}, nScale);
}

void QtTargetBase::SetFont(const QString& family, int nPixelHeight) {
    m_sFamily = family;
    // Qt wants a pixel size above zero.
    m_nFontHeight = std::max(nPixelHeight, 1);
}

QFont QtTargetBase::Font() const {
    // Made again only when the family or the size in pixels changes: a font made anew finds
    // its engine in Qt's cache again for every text.
    const int nPixels = m_nFontHeight * m_nScale;
    if (!m_bFont || m_nFontPixels != nPixels || m_sFontFamily != m_sFamily) {
        // The smoothing is not among the values compared above, so IsSmoothText() has to give one
        // answer for the target's whole life.
        m_font = QFont(m_sFamily);
        m_font.setPixelSize(nPixels);
        if (!IsSmoothText())
            m_font.setStyleStrategy(QFont::NoAntialias);
        m_bFont = true;
        m_nFontPixels = nPixels;
        m_sFontFamily = m_sFamily;
    }
    return m_font;
}

RECT QtTargetBase::Clip() const {
    const QPaintDevice* pDevice = m_pPainter->device();
    if (!pDevice)
        return RECT{0, 0, 0, 0};
    const QTransform& transform = m_pPainter->deviceTransform();
    const bool bClipped = m_pPainter->hasClipping();
    if (!bClipped && transform.type() <= QTransform::TxTranslate &&
        transform.dx() == int(transform.dx()) && transform.dy() == int(transform.dy())) {
        // A whole-pixel shift: the device's rectangle moved back, as the general case finds it.
        const int dx = int(transform.dx()), dy = int(transform.dy());
        return RECT{-dx, -dy, pDevice->width() - dx, pDevice->height() - dy};
    }
    QRectF rc = transform.inverted().mapRect(QRectF(0, 0, pDevice->width(), pDevice->height()));
    // The clip's bounds are in the painter's coordinates, so they can only be intersected after
    // the device's rectangle has been mapped back.
    if (bClipped)
        rc &= m_pPainter->clipBoundingRect();
    // Rounds outward, so a pixel only partly visible counts: a device 100 wide at scale 3 ends at
    // 33.3, which gives a right edge of 34. QRect::right() is the last column inside, hence left
    // plus width for the excluded edge of a RECT.
    const QRect r = rc.toAlignedRect();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QtTargetBase::Surface QtTargetBase::DirectSurface() const {
    Surface surface;
    QPaintDevice* pDevice = m_pPainter->device();
    if (!m_pPainter->isActive() || !pDevice || pDevice->devType() != QInternal::Image)
        return surface;
    const QPaintEngine* pEngine = m_pPainter->paintEngine();
    if (!pEngine || pEngine->type() != QPaintEngine::Raster || m_pPainter->hasClipping() ||
        m_pPainter->opacity() != 1.0)
        return surface;
    const QPainter::CompositionMode mode = m_pPainter->compositionMode();
    // With an opaque colour at full opacity both modes leave just the new pixel, as a plain store
    // does.
    if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source)
        return surface;
    auto* pImage = static_cast<QImage*>(pDevice);
    switch (pImage->format()) {
    // At alpha 255 premultiplying changes nothing, so one 32-bit value fits all three formats.
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        return surface;
    }
    const QTransform& t = m_pPainter->deviceTransform();
    // At a scale such as 1.5 the edges of a run could fall inside an image pixel, which only the
    // painter can blend. This scale is the painter's own; m_nScale is already in the mapped
    // coordinates.
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() < 1 || t.m11() > 1024 ||
        t.m11() != int(t.m11()) || t.dx() != int(t.dx()) || t.dy() != int(t.dy()))
        return surface;
    // The painter has the image's data to itself while it is active: a copy taken meanwhile
    // gets data of its own, so this does not detach.
    surface.pBits = pImage->bits();
    surface.nStride = pImage->bytesPerLine();
    surface.nWidth = pImage->width();
    surface.nHeight = pImage->height();
    surface.nScale = int(t.m11());
    surface.dx = int(t.dx());
    surface.dy = int(t.dy());
    return surface;
}

void QtTargetBase::BeginBatch() {
    // Only the outermost batch drops the old lookup; nested ones share it.
    if (m_nBatch++ == 0)
        m_bBatchLookedUp = false;
}

void QtTargetBase::LookUpBatch() {
    if (m_bBatchLookedUp)
        return;
    m_batchSurface = DirectSurface();
    m_rcBatchClip = Clip();
    m_bBatchLookedUp = true;
}

void QtTargetBase::EndBatch() {
    // An unmatched call leaves the depth at 0. The looked-up values may stay behind, as
    // PaintClip() ignores them outside a batch.
    if (m_nBatch > 0)
        --m_nBatch;
}

RECT QtTargetBase::PaintClip() {
    if (m_nBatch == 0) {
        m_surface = DirectSurface();
        return Clip();
    }
    LookUpBatch();
    m_surface = m_batchSurface;
    return m_rcBatchClip;
}

void QtTargetBase::Paint(gdi::PixelSet& pixels, COLORREF cr, const Surface& s) {
    const std::vector<gdi::Run>& runs = pixels.Runs();
    if (runs.empty())
        return;
    if (!s.pBits)
        return PaintRects(runs, cr);
    // What the raster engine stores for an opaque colour in each of the three formats.
    const std::uint32_t pixel = 0xFF000000u | (std::uint32_t(GetRValue(cr)) << 16) |
                                (std::uint32_t(GetGValue(cr)) << 8) | std::uint32_t(GetBValue(cr));
    if (s.nScale == 1) {
        // A pixel for a pixel, the common case: one row per run.
        for (const gdi::Run& r : runs) {
            // Widened before adding, so a far-off run cannot wrap round into the image. With dx =
            // 5 and a width of 20, a run from -8 to 30 becomes -3 to 35 and is cut to 0 to 20.
            const std::int64_t y = std::int64_t(r.y) + s.dy;
            const std::int64_t x0 = std::max<std::int64_t>(std::int64_t(r.x0) + s.dx, 0);
            const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(r.x1) + s.dx, s.nWidth);
            if (y < 0 || y >= s.nHeight || x0 >= x1)
                continue;
            // The stride counts bytes, so the row is found before the cast to 32-bit pixels.
            auto* pRow = reinterpret_cast<std::uint32_t*>(s.pBits + y * s.nStride);
            std::fill(pRow + x0, pRow + x1, pixel);
        }
        return;
    }
    for (const gdi::Run& r : runs) {
        // Runs lie inside Clip(), the image's area; the bounds are kept anyway.
        const std::int64_t y0 = std::int64_t(r.y) * s.nScale + s.dy;
        const std::int64_t x0 = std::max<std::int64_t>(std::int64_t(r.x0) * s.nScale + s.dx, 0);
        // The cut matters at a partly visible last column: at scale 3 in an image 100 wide, column
        // 33 would cover 99 to 101, and only 99 is written.
        const std::int64_t x1 =
            std::min<std::int64_t>(std::int64_t(r.x1) * s.nScale + s.dx, s.nWidth);
        if (x0 >= x1)
            continue;
        for (std::int64_t y = std::max<std::int64_t>(y0, 0);
             y < std::min<std::int64_t>(y0 + s.nScale, s.nHeight); ++y) {
            auto* pRow = reinterpret_cast<std::uint32_t*>(s.pBits + y * s.nStride);
            std::fill(pRow + x0, pRow + x1, pixel);
        }
    }
}

// Sweeps down the rows with the rectangles that may still grow in m_open, ordered by x0. It relies
// on runs sorted by row, then from left to right. Runs from 2 to 9 on rows 4 and 5 become one
// block and go out as a 7 by 2 rectangle at (2, 4).
void QtTargetBase::PaintRects(const std::vector<gdi::Run>& runs, COLORREF cr) {
    const QColor colour = Colour(cr);
    // Runs of the same extent on consecutive rows go out as one rectangle.
    auto flush = [&](const Block& b) {
        // x1 is excluded but y1 is the last row covered, so only the height gets the extra 1.
        m_pPainter->fillRect(QRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0 + 1), colour);
    };
    std::vector<Block>& open = m_open;
    std::vector<Block>& next = m_next;
    open.clear();
    size_t i = 0;
    while (i < runs.size()) {
        const int y = runs[i].y;
        size_t j = 0;
        next.clear();
        for (; i < runs.size() && runs[i].y == y; ++i) {
            const gdi::Run& r = runs[i];
            // Later runs of this row start further right still, so these blocks can no longer be
            // extended.
            while (j < open.size() && open[j].x0 < r.x0)
                flush(open[j++]);
            // The row check keeps a block that ended on row 4 from joining a run on row 6 across
            // the gap.
            if (j < open.size() && open[j].x0 == r.x0 && open[j].x1 == r.x1 &&
                open[j].y1 == y - 1) {
                next.push_back(Block{r.x0, r.x1, open[j].y0, y});
                ++j;
            } else {
                next.push_back(Block{r.x0, r.x1, y, y});
            }
        }
        while (j < open.size())
            flush(open[j++]);
        std::swap(open, next);
    }
    // The blocks reaching the last row have no later row to flush them.
    for (const Block& b : open)
        flush(b);
}

// --- text

void QtTargetBase::Text(const DrawState& st, int x, int y, const CString& text) {
    const Point p = Map(POINT{x, y});
    // Half the int range leaves room for the subtractions of width and height below.
    constexpr std::int64_t kLimit = std::numeric_limits<int>::max() / 2;
    if (std::abs(p.x) > kLimit || std::abs(p.y) > kLimit)
        return;
    const QString s = QString::fromStdString(GbkToUtf8Lossy(text.Str()));
    const QFont font = Font();
    const QFontMetrics fm(font, m_pPainter->device());
    // The advance takes a shaping of the text of its own: only a text placed by its right end
    // or its middle, or on an opaque box, needs it.
    const bool bWidth = (st.nTextAlign & TA_CENTER) != TA_LEFT || st.nBkMode == OPAQUE;
    // For right-aligned text at x = 100 and a width of 30, drawing starts at 70.
    const int nWidth = bWidth ? fm.horizontalAdvance(s) : 0;
    const int nHeight = fm.ascent() + fm.descent();
    int left = int(p.x), top = int(p.y);
    switch (st.nTextAlign & TA_CENTER) {
    case TA_RIGHT:
        left -= nWidth;
        break;
    case TA_CENTER:
        left -= nWidth / 2;
        break;
    default:
        break;
    }
    // TA_BASELINE serves as the mask for the vertical bits, as TA_CENTER does for the horizontal
    // ones. At y = 50 with an ascent of 10, baseline text gets top 40, and drawText(), which takes
    // the baseline, is given 50 again.
    switch (st.nTextAlign & TA_BASELINE) {
    case TA_BOTTOM:
        top -= nHeight;
        break;
    case TA_BASELINE:
        top -= fm.ascent();
        break;
    default:
        break;
    }
    PainterState state(m_pPainter);
    if (st.nBkMode == OPAQUE)
        m_pPainter->fillRect(QRect(left, top, nWidth, nHeight), Colour(st.crBk));
    m_pPainter->setRenderHint(QPainter::TextAntialiasing, IsSmoothText());
    m_pPainter->setFont(font);
    m_pPainter->setPen(Colour(st.crText));
    m_pPainter->drawText(QPoint(left, top + fm.ascent()), s);
}

SIZE QtTargetBase::TextExtent(const CString& text) {
    const QString s = QString::fromStdString(GbkToUtf8Lossy(text.Str()));
    const QFont font = Font();
    const QFontMetrics fm =
        m_pPainter->device() ? QFontMetrics(font, m_pPainter->device()) : QFontMetrics(font);
    const int nWidth = fm.horizontalAdvance(s);
    const int nHeight = fm.ascent() + fm.descent();
    // Rounded up, so the logical size never falls short of the text: 25 pixels at scale 2 give 13.
    return SIZE{LONG((nWidth + m_nScale - 1) / m_nScale),
                LONG((nHeight + m_nScale - 1) / m_nScale)};
}

// --- the focus rectangle

void QtTargetBase::FocusRect(const RECT& rc) {
    const Box box = Map(rc);
    PainterState state(m_pPainter);
    const QPaintEngine* pEngine = m_pPainter->paintEngine();
    if (pEngine && pEngine->type() == QPaintEngine::Raster) {
        // Inverting the dots makes a second call take the rectangle away again.
        m_pPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        gdi::FocusDots(m_set, Clip(), box);
        // Under the xor mode DirectSurface() gives no bits, so the dots go through fillRect(),
        // where white turns a channel of 0x20 into 0xDF. A direct store would leave plain white
        // dots.
        Paint(m_set, 0xFFFFFF, DirectSurface());
        return;
    }
    // A vector device cannot invert what is under it: a rectangle dotted one pixel on, one
    // off, instead.
    if (box.right <= box.left || box.bottom <= box.top)
        return;
    QPen pen(Qt::black, 1);
    pen.setDashPattern({1, 1});
    // Square caps would lengthen every dash by half a pixel at both ends and close the gaps.
    pen.setCapStyle(Qt::FlatCap);
    m_pPainter->setPen(pen);
    m_pPainter->setBrush(Qt::NoBrush);
    // The pen is centred on the path: a box from 10 to 20 is drawn from 10.5 to 19.5, so its ink
    // stays within the box.
    m_pPainter->drawRect(QRectF(double(box.left) + 0.5, double(box.top) + 0.5,
                                double(box.right - box.left - 1),
                                double(box.bottom - box.top - 1)));
}

} // namespace pelmora
