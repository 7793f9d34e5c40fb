// Drawing on separate device contexts from several threads at once: each thread draws the
// example library on its own recording target, selecting stock and created pens and brushes,
// and must record exactly what a single thread records. Run under ThreadSanitizer by
// `make test-tsan`, which reports any race in the GDI layer.
#include "FigureSupport.h"
#include "platform/Gdi.h"
#include "platform/headless/RecordingTarget.h"
#include "symbols/Figure.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using pelmora::RecordingTarget;

// Every figure drawn unrotated in two colour groups, then turned by an angle, then a stock
// pen and brush selected and given back through their wrappers.
std::vector<std::string> DrawAll(const std::vector<CFigure*>& figures) {
    RecordingTarget target;
    CDC dc(&target);
    COLORREF colors[] = {0x0000FF, 0x00FF00};
    CPoint pt(100, 200);
    for (CFigure* p : figures) {
        p->Draw(&dc, pt, colors, 2, 0);
        p->Draw(&dc, pt, 0x123456, 0.7);
        CGdiObject* pOldPen = dc.SelectStockObject(NULL_PEN);
        CGdiObject* pOldBrush = dc.SelectStockObject(GRAY_BRUSH);
        dc.Rectangle(0, 0, 10, 10);
        dc.SelectObject(static_cast<CPen*>(pOldPen));
        dc.SelectObject(static_cast<CBrush*>(pOldBrush));
    }
    std::vector<std::string> calls;
    for (const auto& call : target.Calls())
        calls.push_back(pelmora::Describe(call));
    return calls;
}

TEST(CFigureDrawThreadsTest, SeparateContextsOnSeparateThreadsDrawAsOneThreadDoes) {
    ASSERT_TRUE(CFigure::OpenFigureFile(PELMORA_SOURCE_DIR "/examples/Figure.TXT", FALSE));
    const std::vector<CFigure*> figures = pelmora::test::Registry::InWalkOrder();
    ASSERT_FALSE(figures.empty());
    const int nLive = pelmora::GdiLiveObjects();
    const std::vector<std::string> expected = DrawAll(figures);
    ASSERT_FALSE(expected.empty());

    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r)
                if (DrawAll(figures) != expected)
                    ++mismatches[size_t(t)];
        });
    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
    EXPECT_EQ(pelmora::GdiLiveObjects(), nLive) << "pens or brushes left alive or counted twice";
    CFigure::RemoveAllFigures();
}

TEST(CFigureDrawThreadsTest, ObjectsMadeOnOneThreadMayBeDeletedOnAnother) {
    const int nLive = pelmora::GdiLiveObjects();
    std::vector<HGDIOBJ> made;
    std::thread maker([&] {
        for (int i = 0; i < 100; ++i)
            made.push_back(i % 2 ? ::CreatePen(PS_SOLID, 1, COLORREF(i))
                                 : ::CreateSolidBrush(COLORREF(i)));
    });
    maker.join();
    EXPECT_EQ(pelmora::GdiLiveObjects(), nLive + 100);
    std::thread deleter([&] {
        for (HGDIOBJ h : made)
            EXPECT_TRUE(::DeleteObject(h));
    });
    deleter.join();
    EXPECT_EQ(pelmora::GdiLiveObjects(), nLive);
    // A pen made after that, on this thread, is a pen of its own values.
    CPen pen(PS_DASH, 3, 0x0000FF);
    LOGPEN lp{};
    ASSERT_TRUE(::GetLogPen(pen.GetSafeHandle(), &lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, COLORREF(0x0000FF));
}

} // namespace
