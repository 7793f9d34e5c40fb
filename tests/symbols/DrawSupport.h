// Helpers of the drawing tests: a device context over a recording target that holds a pen and
// a brush of the test's own, so that a renderer that does not put them back, or leaves a pen
// or brush alive, shows.
#pragma once

#include "FigureSupport.h"

#include "platform/Gdi.h"
#include "platform/headless/RecordingTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmora::test {

// The drawing colour of the tests; Describe shows it as #123456.
inline constexpr COLORREF kColor = RGB(0x12, 0x34, 0x56);

class DrawingTest : public FigureRegistryTest {
protected:
    void SetUp() override {
        FigureRegistryTest::SetUp();
        m_pStockPen = m_dc.SelectObject(&m_pen);
        m_pStockBrush = m_dc.SelectObject(&m_brush);
        m_nLive = GdiLiveObjects();
    }
    void TearDown() override {
        GdiFailNthPen(0);
        GdiFailNthBrush(0);
        GdiFailStockObjects(false);
        m_dc.SelectObject(m_pStockPen);
        m_dc.SelectObject(m_pStockBrush);
        FigureRegistryTest::TearDown();
    }

    // The context holds the test's pen and brush again and no pen or brush was left alive.
    void ExpectRestored() {
        EXPECT_EQ(m_dc.GetCurrentPen(), m_pen.GetSafeHandle()) << "pen not put back";
        EXPECT_EQ(m_dc.GetCurrentBrush(), m_brush.GetSafeHandle()) << "brush not put back";
        EXPECT_EQ(GdiLiveObjects(), m_nLive) << "pens or brushes leaked";
    }

    // The recorded calls as text, and forgets them.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls;
        for (const DrawCall& call : m_target.Calls())
            calls.push_back(Describe(call));
        m_target.Clear();
        return calls;
    }

    // A registered figure whose stream holds exactly these words, with no spare capacity
    // behind them, so that a read past the stream's end is caught by the address sanitizer.
    // Each gets a code of its own, so that the registry frees all of them.
    CFigure* MakeFigure(const std::vector<LONG>& words) {
        CRect rc;
        CFigure* p = new CFigure(++m_wLastCode, "F", rc, 0);
        for (LONG w : words)
            p->GetData()->Add(DWORD(w));
        p->GetData()->FreeExtra();
        return p;
    }

    RecordingTarget m_target;
    CPen m_pen{PS_DASH, 7, 0x0F0F0F};
    CBrush m_brush{0xABCDEF};
    CDC m_dc{&m_target};

private:
    CPen* m_pStockPen = nullptr;
    CBrush* m_pStockBrush = nullptr;
    int m_nLive = 0;
    WORD m_wLastCode = 0;
};

} // namespace pelmora::test
