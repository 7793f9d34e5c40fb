#include "platform/Gdi.h"
#include "platform/Exception.h"
#include "platform/headless/RecordingTarget.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using pelmora::DrawCall;
using pelmora::RecordingTarget;

// Every test leaves failure injection off and must not leak a pen or brush.
class GdiTest : public ::testing::Test {
protected:
    // The count is a baseline to compare with, since objects made before the test may still be
    // alive.
    void SetUp() override { m_nLive = pelmora::GdiLiveObjects(); }
    void TearDown() override {
        // This also runs after a failed ASSERT has cut a test short, so an armed failure can't
        // spill into the next test.
        pelmora::GdiFailNthPen(0);
        pelmora::GdiFailNthBrush(0);
        pelmora::GdiFailStockObjects(false);
        EXPECT_EQ(pelmora::GdiLiveObjects(), m_nLive) << "pens or brushes leaked";
    }
    int m_nLive = 0;
};

TEST_F(GdiTest, SelectObjectReturnsThePreviousObjectOfItsKind) {
    RecordingTarget target;
    CDC dc(&target);
    CPen pen;
    ASSERT_TRUE(pen.CreatePen(PS_DASH, 3, 0x0000FF));
    CBrush brush(0x00FF00);

    // A fresh context holds the black pen and the white brush.
    CPen* pOldPen = dc.SelectObject(&pen);
    // Stops here on null, because the next line reads through the pointer.
    ASSERT_NE(pOldPen, nullptr);
    EXPECT_EQ(pOldPen->m_hObject, GetStockObject(BLACK_PEN));
    CBrush* pOldBrush = dc.SelectObject(&brush);
    ASSERT_NE(pOldBrush, nullptr);
    EXPECT_EQ(pOldBrush->m_hObject, GetStockObject(WHITE_BRUSH));

    dc.Rectangle(1, 2, 3, 4);
    ASSERT_EQ(target.Calls().size(), 1u);
    const DrawCall& call = target.Calls()[0];
    EXPECT_EQ(call.kind, DrawCall::Rectangle);
    EXPECT_EQ(call.args, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(call.state.pen.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(call.state.pen.lopnWidth.x, 3);
    EXPECT_EQ(call.state.pen.lopnColor, 0x0000FFu);
    EXPECT_EQ(call.state.brush.lbStyle, BS_SOLID);
    EXPECT_EQ(call.state.brush.lbColor, 0x00FF00u);

    // Selecting back hands out the wrapper of our own objects.
    EXPECT_EQ(dc.SelectObject(pOldPen), &pen);
    // Putting the old objects back also frees pen and brush for deletion before their destructors
    // run.
    EXPECT_EQ(dc.SelectObject(pOldBrush), &brush);
}

TEST_F(GdiTest, ObjectsSelectedIntoAContextAreNotDeleted) {
    // A context without a target still takes selected objects, which is all this test needs.
    CDC dc(nullptr);
    HPEN hPen = CreatePen(PS_SOLID, 1, 0);
    HGDIOBJ hOld = SelectObject(dc.GetSafeHdc(), hPen);
    EXPECT_FALSE(DeleteObject(hPen)) << "deleting a selected pen must fail";
    // Once the old pen is back, the same DeleteObject call that was just refused succeeds.
    SelectObject(dc.GetSafeHdc(), hOld);
    EXPECT_TRUE(DeleteObject(hPen));
}

TEST_F(GdiTest, StockObjectsAreNeverReleased) {
    HGDIOBJ hWhite = GetStockObject(WHITE_BRUSH);
    ASSERT_NE(hWhite, nullptr);
    EXPECT_FALSE(DeleteObject(hWhite));
    {
        // The wrapper reports success for a stock brush although the plain call on the same handle
        // returned false. The brush must still be there afterwards, which the colour read below
        // confirms.
        CBrush brush;
        ASSERT_TRUE(brush.Attach(hWhite));
        EXPECT_TRUE(brush.DeleteObject());
    }
    LOGBRUSH lb{};
    ASSERT_TRUE(GetLogBrush(GetStockObject(WHITE_BRUSH), &lb));
    EXPECT_EQ(lb.lbColor, 0xFFFFFFu);
    ASSERT_TRUE(GetLogBrush(GetStockObject(NULL_BRUSH), &lb));
    EXPECT_EQ(lb.lbStyle, BS_NULL);
    EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST_F(GdiTest, TheNthPenOrBrushFails) {
    // The count starts at this call and the failure strikes once: the second pen is null and the
    // third is made again.
    pelmora::GdiFailNthPen(2);
    HPEN h1 = CreatePen(PS_SOLID, 1, 0);
    HPEN h2 = CreatePen(PS_SOLID, 1, 0);
    HPEN h3 = CreatePen(PS_SOLID, 1, 0);
    EXPECT_NE(h1, nullptr);
    EXPECT_EQ(h2, nullptr);
    EXPECT_NE(h3, nullptr);
    DeleteObject(h1);
    DeleteObject(h3);

    CPen pen;
    EXPECT_FALSE(pen.Attach(nullptr));

    pelmora::GdiFailNthBrush(1);
    // The colour constructor has no return value, so it reports the missing brush by throwing.
    // AfxTryAll turns the exception into a pointer, which has to be released with Delete.
    CException* e = pelmora::AfxTryAll([] { CBrush brush(0x123456); });
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CResourceException)));
    e->Delete();

    // Left switched on at the end; TearDown switches it off.
    pelmora::GdiFailStockObjects(true);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), nullptr);
}

TEST_F(GdiTest, StateAndCallsReachTheTarget) {
    RecordingTarget target;
    CDC dc(&target);
    dc.MoveTo(1, 2);
    dc.LineTo(5, 6);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(5, 6));

    // The setters return the value they replace, so these three lines also check a fresh context's
    // defaults.
    EXPECT_EQ(dc.SetTextColor(0x112233), 0x000000u);
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc.SetTextAlign(TA_RIGHT | TA_TOP), TA_LEFT | TA_TOP);
    dc.TextOut(40, 3, "220kV", 5);

    const RECT rc{0, 0, 10, 8};
    dc.FillSolidRect(&rc, 0xABCDEF);
    EXPECT_EQ(dc.GetBkColor(), 0xABCDEFu) << "FillSolidRect sets the background colour";
    CBrush grey(0xC0C0C0);
    dc.FrameRect(&rc, &grey);
    dc.DrawFocusRect(&rc);
    POINT pts[] = {{0, 0}, {4, 0}, {2, 3}};
    dc.Polygon(pts, 3);
    dc.Polygon(pts, 1); // fewer than two points draws nothing

    std::vector<std::string> got;
    for (const DrawCall& call : target.Calls())
        got.push_back(pelmora::Describe(call));
    // Colours are stored as 0x00BBGGRR and printed red first, so 0x112233 reads #332211. MoveTo
    // and the one-point polygon leave no entry, which makes the text call number 1 in the list.
    const std::vector<std::string> want = {
        "Line(1,2,5,6) pen 0/1/#000000", "Text(40,3) \"220kV\" color #332211",
        "FillSolid(0,0,10,8) #EFCDAB",   "FrameRect(0,0,10,8) #C0C0C0",
        "FocusRect(0,0,10,8)",           "Polygon(0,0,4,0,2,3) pen 0/1/#000000 brush #FFFFFF",
    };
    EXPECT_EQ(got, want);
    // TA_TOP is zero, so TA_RIGHT alone remains of the flags set above.
    EXPECT_EQ(target.Calls()[1].state.nTextAlign, TA_RIGHT);
    EXPECT_EQ(target.Calls()[1].state.nBkMode, TRANSPARENT);
}

TEST_F(GdiTest, HandleAndObjectMeet) {
    CDC dc(nullptr);
    EXPECT_EQ(CDC::FromHandle(dc.GetSafeHdc()), &dc);
    RECT rc{0, 0, 2, 2};
    OffsetRect(&rc, 3, -1);
    EXPECT_EQ(CRect(rc), CRect(3, -1, 5, 1));
    // Inflating moves the edges outwards: from (3,-1,5,1), 1 across and 2 down give left 2, top
    // -3, right 6 and bottom 3.
    InflateRect(&rc, 1, 2);
    EXPECT_EQ(CRect(rc), CRect(2, -3, 6, 3));
}

// Made in a thread before its first pen, so that it ends after the thread's pens and brushes
// were handed on: drawing code in a destructor at the thread's end still finds them.
struct DrawsAtThreadEnd {
    ~DrawsAtThreadEnd() {
        CPen pen(PS_SOLID, 1, 0x0000FF);
        CDC dc;
        CPen* pOld = dc.SelectObject(&pen);
        // Without this the pen would still be selected when the destructor deletes it.
        dc.SelectObject(pOld);
    }
};

TEST(GdiThreadTest, ADestructorAtTheThreadsEndMayStillMakePens) {
    const int nBefore = pelmora::GdiLiveObjects();
    // The join waits for the thread's end, including the destructor of late, so the count
    // afterwards covers the pen made there too.
    std::thread([] {
        thread_local DrawsAtThreadEnd late;
        (void)late;
        CPen pen(PS_SOLID, 1, 0x00FF00);
    }).join();
    EXPECT_EQ(pelmora::GdiLiveObjects(), nBefore);
}

// A deleted object's record is reused by the next creation (where the thread keeps deleted
// ones): the wrapper FromHandle handed out for the old object goes with it, so the new object
// gets a wrapper of its own kind holding its own handle.
TEST_F(GdiTest, ANewObjectInAReusedRecordGetsAWrapperOfItsOwn) {
    HPEN hPen = CreatePen(PS_SOLID, 1, 0);
    CPen* pOld = CPen::FromHandle(hPen);
    pOld->DeleteObject(); // a handed-out wrapper lets go of the handle only
    ASSERT_TRUE(DeleteObject(hPen));
    HPEN hPen2 = CreatePen(PS_DASH, 1, 0);
    EXPECT_EQ(CPen::FromHandle(hPen2)->m_hObject, hPen2);
    ASSERT_TRUE(DeleteObject(hPen2));
    HBRUSH hBrush = CreateSolidBrush(0x00FF00);
    CBrush* pBrush = CBrush::FromHandle(hBrush);
    EXPECT_TRUE(pBrush->IsKindOf(RUNTIME_CLASS(CBrush)));
    EXPECT_EQ(pBrush->m_hObject, hBrush);
    ASSERT_TRUE(DeleteObject(hBrush));
}

} // namespace
