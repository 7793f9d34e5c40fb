#include "platform/qt/QtSmoothTarget.h"
#include "platform/Gdi.h"
#include "platform/qt/QtPainterTarget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

// Shapes that change every part of the painter's set-up from one call to the next: dashed
// pens over an opaque and a transparent background, a hatched, a solid and no brush, a wide
// pen and no pen; and between them a fill and a text, which draw with the host's set-up.
void DrawShapes(CDC& dc) {
    CPen dashed(PS_DASH, 1, 0x000000), wide(PS_SOLID, 3, kBlue), dotted(PS_DOT, 1, kRed);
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

} // namespace
