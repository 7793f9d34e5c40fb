#include "platform/qt/QtSmoothTarget.h"
#include "platform/Gdi.h"
#include "platform/qt/QtPainterTarget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

// Shapes that change every part of the painter's set-up from one call to the next: dashed
// pens over an opaque and a transparent background, a hatched, a solid and no brush, a wide
// pen, a 1-pixel pen and no pen; and between them a fill and a text, which draw with the
// host's set-up.
void DrawShapes(CDC& dc) {
    CPen dashed(PS_DASH, 1, 0x000000), wide(PS_SOLID, 3, kBlue), dotted(PS_DOT, 1, kRed),
        thin(PS_SOLID, 1, 0x008080);
    CBrush hatched, solid(0x00A000);
    hatched.CreateHatchBrush(HS_DIAGCROSS, kRed);
    CPen* pOldPen = dc.SelectObject(&dashed);
    CBrush* pOldBrush = dc.SelectObject(&hatched);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(0x00FFFF);
    dc.Rectangle(-4, 2, 20, 18);
    dc.Ellipse(22, 2, 38, 14);
    dc.SelectObject(&wide);
    dc.SelectObject(&solid);
    dc.Pie(2, 12, 30, 34, 30, 20, 2, 20);
    dc.SelectObject(&thin);
    dc.Rectangle(26, 10, 39, 24);
    dc.MoveTo(0, 33);
    dc.LineTo(30, 33);
    dc.SelectObject(&wide);
    dc.Chord(20, 16, 38, 30, 38, 22, 20, 22);
    dc.FillSolidRect(25, 25, 9, 7, 0x808080);
    dc.TextOut(14, 24, CString("Ab"));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(&dotted);
    dc.MoveTo(-5, 27);
    dc.LineTo(40, 1);
    const POINT star[] = {{20, 4}, {36, 26}, {8, 10}, {34, 10}, {6, 26}};
    dc.Polygon(star, 5);
    dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(4, 20, 12, 28);
    dc.SelectObject(&wide);
    dc.Arc(6, 6, 30, 30, 30, 6, 6, 30);
    const POINT zigzag[] = {{2, 2}, {10, 8}, {18, 2}, {26, 8}};
    dc.Polyline(zigzag, 4);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
}

// A painter over a white image with a state of the host's own, which no drawing call of the
// target's leaves changed.
class HostPainter {
public:
    explicit HostPainter(double dScale = 1) : m_image(40, 36, QImage::Format_RGB32) {
        m_image.fill(Qt::white);
        m_painter.begin(&m_image);
        m_painter.scale(dScale, dScale);
        m_painter.setPen(m_pen);
        m_painter.setBrush(m_brush);
        m_painter.setBackground(m_background);
    }

    QPainter& Painter() { return m_painter; }

    // Whether the painter has the host's state.
    testing::AssertionResult HasHostState() const {
        if (m_painter.pen() != m_pen)
            return testing::AssertionFailure() << "the pen is not the host's";
        if (m_painter.brush() != m_brush)
            return testing::AssertionFailure() << "the brush is not the host's";
        if (m_painter.testRenderHint(QPainter::Antialiasing))
            return testing::AssertionFailure() << "the painter is left antialiased";
        if (m_painter.backgroundMode() != Qt::TransparentMode)
            return testing::AssertionFailure() << "the background mode is not the host's";
        if (m_painter.background() != m_background)
            return testing::AssertionFailure() << "the background is not the host's";
        return testing::AssertionSuccess();
    }

    const QImage& Image() {
        m_painter.end();
        return m_image;
    }

private:
    QImage m_image;
    QPainter m_painter;
    const QPen m_pen{Qt::magenta, 4};
    const QBrush m_brush{Qt::cyan, Qt::Dense3Pattern};
    const QBrush m_background{Qt::gray};
};

// Smooth drawing on its own, or as a QPainter target asked to draw smooth hands it on.
enum class Through { SmoothTarget, PainterTarget };

std::unique_ptr<pelmora::DeviceTarget> SmoothOn(QPainter& painter, Through through) {
    if (through == Through::SmoothTarget)
        return std::make_unique<pelmora::QtSmoothTarget>(&painter);
    auto pTarget = std::make_unique<pelmora::QtPainterTarget>(&painter);
    pTarget->SetSmooth(true);
    return pTarget;
}

struct BatchCase {
    const char* name;
    Through through;
    int nDepth;    // the batches the calls come in, one inside the other
    double dScale; // the host's painter scale: fills and text off the pixel grid
};

std::ostream& operator<<(std::ostream& os, const BatchCase& c) {
    return os << c.name;
}

class BatchTest : public testing::TestWithParam<BatchCase> {};

// Calls in a batch find the painter as the call before left it, not as the host has it: each
// must still get the set-up it draws with, and the host's background where it has none.
TEST_P(BatchTest, DrawsWhatTheSameCallsDrawOneByOne) {
    const BatchCase& c = GetParam();
    auto draw = [&c](int nDepth) {
        HostPainter host(c.dScale);
        const auto pTarget = SmoothOn(host.Painter(), c.through);
        CDC dc(pTarget.get());
        for (int i = 0; i < nDepth; ++i)
            pTarget->BeginBatch();
        DrawShapes(dc);
        for (int i = 0; i < nDepth; ++i)
            pTarget->EndBatch();
        EXPECT_TRUE(host.HasHostState());
        return host.Image().copy();
    };
    const QImage alone = draw(0);
    const QImage batched = draw(c.nDepth);
    int nDiffering = 0;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            nDiffering += alone.pixel(x, y) != batched.pixel(x, y);
    EXPECT_EQ(nDiffering, 0);
    EXPECT_NE(alone.pixel(12, 6) & 0xFFFFFF, 0xFFFFFFu) << "nothing drawn";
}

INSTANTIATE_TEST_SUITE_P(Batches, BatchTest,
                         testing::Values(BatchCase{"one_batch", Through::SmoothTarget, 1, 1},
                                         BatchCase{"nested", Through::SmoothTarget, 3, 1},
                                         BatchCase{"scaled", Through::SmoothTarget, 1, 1.3},
                                         BatchCase{"painter_target", Through::PainterTarget, 1, 1},
                                         BatchCase{"painter_target_scaled", Through::PainterTarget,
                                                   2, 1.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Inside a batch the painter keeps the target's set-up; the end of the outermost batch, or
// the end of a call outside any batch, gives the host its state back.
TEST(BatchStateTest, TheHostGetsItsStateBackAtTheEndOfTheOutermostBatch) {
    for (Through through : {Through::SmoothTarget, Through::PainterTarget}) {
        SCOPED_TRACE(through == Through::SmoothTarget ? "smooth target" : "painter target");
        HostPainter host;
        const auto pTarget = SmoothOn(host.Painter(), through);
        CDC dc(pTarget.get());
        dc.Ellipse(2, 2, 20, 20);
        EXPECT_TRUE(host.HasHostState()) << "after a call outside a batch";
        {
            pelmora::DrawBatch outer(&dc);
            {
                pelmora::DrawBatch inner(&dc);
                dc.Ellipse(2, 2, 20, 20);
                EXPECT_TRUE(host.Painter().testRenderHint(QPainter::Antialiasing));
                EXPECT_EQ(host.Painter().pen().color(), QColor(Qt::black));
            }
            EXPECT_FALSE(host.HasHostState()) << "the outer batch is still open";
            dc.MoveTo(0, 0);
            dc.LineTo(30, 30);
        }
        EXPECT_TRUE(host.HasHostState()) << "after the batches";
        dc.Rectangle(4, 4, 30, 30);
        EXPECT_TRUE(host.HasHostState()) << "after a call outside a batch again";
    }
}
TEST(BatchStateTest, AnExceptionLeavingABatchStillGivesTheHostItsState) {
    for (Through through : {Through::SmoothTarget, Through::PainterTarget}) {
        SCOPED_TRACE(through == Through::SmoothTarget ? "smooth target" : "painter target");
        HostPainter host;
        const auto pTarget = SmoothOn(host.Painter(), through);
        CDC dc(pTarget.get());
        try {
            pelmora::DrawBatch batch(&dc);
            DrawShapes(dc);
            throw std::runtime_error("a record that cannot be drawn");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(host.HasHostState());
        // A batch is not left open either: a call after it gives the painter back at its end.
        dc.Ellipse(2, 2, 20, 20);
        EXPECT_TRUE(host.HasHostState());
    }
}

// --- whole pixels written straight into the image

// The pens of the shapes: 1-pixel pens (width 0 and 1), whose whole pixels the target can write
// itself, and those it cannot.
struct PenCase {
    const char* name;
    int nStyle, nWidth;
    COLORREF cr;
};
const PenCase kPens[] = {{"solid_1", PS_SOLID, 1, kRed},     {"solid_0", PS_SOLID, 0, kBlue},
                         {"solid_2", PS_SOLID, 2, 0x00A000}, {"solid_3", PS_SOLID, 3, kRed},
                         {"dashed", PS_DASH, 1, 0x000000},   {"none", PS_NULL, 1, kRed}};

// Far beyond the image, within the coordinate range even when zoomed twice.
constexpr int kFar = 1 << 25;

// Lines along rows and columns in both directions, a pixel long, across and beyond the image's
// edges and far out of it, and lines at a slant.
void DrawLines(CDC& dc, const PenCase& p) {
    static const RECT kSegments[] = {
        {3, 2, 30, 2},         {30, 4, 3, 4},         {2, 3, 2, 30},    {4, 30, 4, 3},
        {6, 6, 7, 6},          {9, 7, 9, 6},          {-5, 9, 12, 9},   {33, 11, 60, 11},
        {11, -4, 11, 5},       {13, 30, 13, 50},      {0, 0, 39, 0},    {39, 0, 39, 35},
        {0, 35, 39, 35},       {-kFar, 14, kFar, 14}, {-9, 20, -1, 20}, {20, 36, 25, 36},
        {15, -kFar, 15, kFar}, {5, 17, 30, 27},       {28, 12, 18, 33}};
    CPen pen(p.nStyle, p.nWidth, p.cr);
    CPen* pOld = dc.SelectObject(&pen);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(0x00FFFF);
    for (const RECT& g : kSegments) {
        dc.MoveTo(g.left, g.top);
        dc.LineTo(g.right, g.bottom);
    }
    dc.SelectObject(pOld);
}

// A brush of a box: solid, hollow (the stock one), or hatched, its gaps transparent or in the
// background colour.
enum class Fill { Solid, Hollow, Hatched, OpaqueHatched };

// Boxes of every size from a pixel up, unnormalised, over the whole image, across its edges and
// far beyond, overlapping.
void DrawBoxes(CDC& dc, const PenCase& p, Fill fill) {
    static const RECT kBoxes[] = {{0, 0, 40, 36},   {-kFar, 24, kFar, 28}, {2, 2, 3, 3},
                                  {5, 2, 7, 4},     {9, 2, 11, 8},         {13, 2, 16, 5},
                                  {18, 9, 14, 2},   {20, 2, 27, 12},       {25, 6, 37, 20},
                                  {-4, 14, 6, 22},  {34, 22, 45, 30},      {8, -5, 16, 4},
                                  {10, 30, 18, 41}, {3, 16, 12, 34},       {-9, -9, -2, -2}};
    CPen pen(p.nStyle, p.nWidth, p.cr);
    CBrush solid(0x30C0F0), hatched;
    hatched.CreateHatchBrush(HS_CROSS, kBlue);
    CPen* pOldPen = dc.SelectObject(&pen);
    const bool bHatched = fill == Fill::Hatched || fill == Fill::OpaqueHatched;
    CBrush* pOldBrush = dc.SelectObject(bHatched ? &hatched : &solid);
    if (fill == Fill::Hollow)
        dc.SelectStockObject(NULL_BRUSH);
    dc.SetBkMode(fill == Fill::OpaqueHatched ? OPAQUE : TRANSPARENT);
    dc.SetBkColor(0x00FFFF);
    for (const RECT& rc : kBoxes)
        dc.Rectangle(rc.left, rc.top, rc.right, rc.bottom);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
}

// A painter set up by the host: the image's format, a transform, and the target's mapping and
// narrowest pen.
struct StraightCase {
    const char* name;
    QImage::Format format;
    QTransform transform;
    int nScale;
    qreal dMinPenWidth = 0;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
};

std::ostream& operator<<(std::ostream& os, const StraightCase& c) {
    return os << c.name;
}

class StraightTest : public testing::TestWithParam<StraightCase> {
protected:
    // The calls drawn smooth on an image with stripes of colour under them, in a batch or one
    // by one. A painter clipped to the whole image takes every shape through the painter.
    QImage Draw(const std::function<void(CDC&)>& draw, bool bClipped, bool bBatch) const {
        const StraightCase& c = GetParam();
        QImage image(40, 36, c.format);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int i = 0; i < 8; ++i)
            painter.fillRect(QRect(0, i * 5, 40, 2), QColor::fromHsv(i * 45, 160, 230));
        if (bClipped)
            painter.setClipRect(image.rect());
        painter.setTransform(c.transform);
        painter.setCompositionMode(c.mode);
        pelmora::QtSmoothTarget target(&painter);
        target.SetMapping(QPoint(0, 0), c.nScale);
        target.SetMinimumPenWidth(c.dMinPenWidth);
        CDC dc(&target);
        if (bBatch)
            target.BeginBatch();
        draw(dc);
        if (bBatch)
            target.EndBatch();
        painter.end();
        return image;
    }

    // Whether the shapes come out the same whether the target writes pixels itself or not, and
    // ink the image unless they draw nothing.
    void ExpectSamePixels(const std::function<void(CDC&)>& draw, bool bInks) const {
        for (bool bBatch : {false, true}) {
            SCOPED_TRACE(bBatch ? "in a batch" : "one by one");
            const QImage straight = Draw(draw, false, bBatch);
            const QImage painted = Draw(draw, true, bBatch);
            int nDiffering = 0;
            QPoint first;
            for (int y = 0; y < straight.height(); ++y)
                for (int x = 0; x < straight.width(); ++x)
                    if (straight.pixel(x, y) != painted.pixel(x, y) && nDiffering++ == 0)
                        first = QPoint(x, y);
            EXPECT_EQ(nDiffering, 0) << "the first at (" << first.x() << ", " << first.y() << ")";
            const QImage blank = Draw([](CDC&) {}, false, bBatch);
            EXPECT_EQ(straight != blank, bInks);
        }
    }
};

TEST_P(StraightTest, LinesAreThePaintersPixels) {
    for (const PenCase& pen : kPens) {
        SCOPED_TRACE(pen.name);
        ExpectSamePixels([&pen](CDC& dc) { DrawLines(dc, pen); }, pen.nStyle != PS_NULL);
    }
}

// Calls that set the painter up each their own way, between those written straight.
TEST_P(StraightTest, MixedCallsAreThePaintersPixels) {
    ExpectSamePixels(DrawShapes, true);
}

TEST_P(StraightTest, BoxesAreThePaintersPixels) {
    for (const PenCase& pen : kPens)
        for (Fill fill : {Fill::Solid, Fill::Hollow, Fill::Hatched, Fill::OpaqueHatched}) {
            static const char* const kFills[] = {", solid brush", ", hollow brush",
                                                 ", hatched brush", ", hatched brush, opaque"};
            SCOPED_TRACE(std::string(pen.name) + kFills[int(fill)]);
            ExpectSamePixels([&pen, fill](CDC& dc) { DrawBoxes(dc, pen, fill); },
                             pen.nStyle != PS_NULL || fill != Fill::Hollow);
        }
}

// Straight writing takes 32-bit images drawn one pixel a unit at whole-pixel offsets, in
// either composition mode that replaces what it covers; the other rows draw through the
// painter both ways and show that the clip changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Painters, StraightTest,
    testing::Values(
        StraightCase{"rgb32", QImage::Format_RGB32, QTransform(), 1},
        StraightCase{"argb32", QImage::Format_ARGB32, QTransform(), 1},
        StraightCase{"premultiplied", QImage::Format_ARGB32_Premultiplied, QTransform(), 1},
        StraightCase{"shifted", QImage::Format_RGB32, QTransform::fromTranslate(7, -5), 1},
        StraightCase{"source_mode", QImage::Format_RGB32, QTransform(), 1, 0,
                     QPainter::CompositionMode_Source},
        StraightCase{"half_pixel_shift", QImage::Format_RGB32, QTransform::fromTranslate(0.5, 0),
                     1},
        StraightCase{"zoomed_painter", QImage::Format_RGB32, QTransform::fromScale(2, 2), 1},
        StraightCase{"scaled_painter", QImage::Format_RGB32, QTransform::fromScale(1.3, 1.3), 1},
        StraightCase{"rotated", QImage::Format_RGB32, QTransform().rotate(30), 1},
        StraightCase{"quarter_turn", QImage::Format_RGB32, QTransform().translate(36, 0).rotate(90),
                     1},
        StraightCase{"zoomed_mapping", QImage::Format_RGB32, QTransform(), 2},
        StraightCase{"wide_minimum_pen", QImage::Format_RGB32, QTransform(), 1, 1.5},
        StraightCase{"rgb16", QImage::Format_RGB16, QTransform(), 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
