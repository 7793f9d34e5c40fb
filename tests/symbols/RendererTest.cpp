/*
 * Passes opcode records to the figure drawing functions and compares the calls that reach the
 * recording target, as text, with the expected ones. Along with the calls, the tests check the
 * returned bool and that the context and its objects are back as they were. A middle group arms
 * creation failures of pens, brushes and stock objects to take the failure paths. The last group
 * runs whole figures and compares what a target sees when pens and brushes are made for the
 * drawing with what it sees when TransientObjects supplies them. Armed failures outlast the call
 * that sets them, so the tests that arm them also clear them.
 */
#include "symbols/Renderers_p.h"

#include "DrawSupport.h"

#include "platform/Exception.h"
#include "symbols/Figure.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pelmora::test {
namespace {

using namespace pelmora::figure;

// The angles that the turn numbers 1 and 2 give: a half turn and a full turn.
constexpr double kHalfTurn = 3.14159265;
// The full turn takes the rotated path yet rounds small coordinates back to where they were, so
// any difference from the unrotated result comes from the path itself.
constexpr double kFullTurn = 2 * 3.14159265;

class RendererTest : public DrawingTest {
protected:
    // Draws one record with the renderer of its opcode; no angle draws unrotated.
    bool Render(const std::vector<LONG>& record, CPoint ptPos = CPoint(0, 0),
                std::optional<double> angle = std::nullopt) {
        CRotation rotation;
        if (angle)
            rotation.SetAngle(*angle);
        // A null pointer, not a zero angle, selects the unrotated path. The two can differ: an
        // ellipse box of 5 by 3 stays 5 by 3 without a rotation but becomes 4 by 2 after a full
        // turn.
        CRotation* pRotation = angle ? &rotation : nullptr;
        // The opcode is the record's first element, so a record must not be empty. Rectangles and
        // ellipses share one renderer, which gets the whole record and so can tell them apart by
        // that element.
        switch (record[0]) {
        case kLine:
            return DrawLine(record.data(), &m_dc, ptPos, kColor, pRotation);
        case kRectangle:
        case kCycle:
            return DrawRectangle(record.data(), &m_dc, ptPos, kColor, pRotation);
        case kArc:
            return DrawArc(record.data(), &m_dc, ptPos, kColor, pRotation);
        case kPolygon:
            return DrawPolygon(record.data(), &m_dc, ptPos, kColor, pRotation);
        }
        // Returning false alone would not do: the tests that expect a failed drawing would then
        // pass for an opcode that was never drawn.
        ADD_FAILURE() << "no renderer for opcode " << record[0];
        return false;
    }
};

TEST_F(RendererTest, RecordsAreDrawnWithOneCallAndReportIt) {
    struct Case {
        const char* name;
        // Layouts after the opcode: a line has style, width and two points; a rectangle or ellipse
        // has fill mode and box; an arc has pie flag, box, start and end points; a polygon has
        // fill mode, point count and points.
        std::vector<LONG> record;
        CPoint ptPos;
        std::optional<double> angle;
        // Pens read style/width/colour, so PS_DOT with width 3 gives 2/3/#123456. An empty list
        // means that nothing is drawn, which still has to return true, as for the polygon without
        // points.
        std::vector<std::string> calls;
    };
    const std::optional<double> none;
    // Turned ellipses are rebuilt from a centre and half sizes in whole units. Box 10,0,20,4 has
    // centre (15,2) and halves 5 and 2; a half turn and the move by 100 put the centre at (85,98),
    // giving 80,96,90,100. Box -5,0,0,2 has the x sum -5, which halves to -2, and half width 2,
    // giving -4 to 0. In the widest case the centre is 0 + 5 and the half width 2147483647: the
    // left edge is -2147483642, the right edge wraps to -2147483644, and normalising swaps them.
    const Case cases[] = {
        {"line keeps its style and width",
         {kLine, PS_DOT, 3, 1, 2, 3, 4},
         {100, 200},
         none,
         {"Line(101,202,103,204) pen 2/3/#123456"}},
        {"line turned half",
         {kLine, PS_SOLID, 1, 1, 2, 3, 4},
         {100, 200},
         kHalfTurn,
         {"Line(99,198,97,196) pen 0/1/#123456"}},
        {"rectangle passed as given",
         {kRectangle, 0, 30, 0, 10, 5},
         {1, 1},
         none,
         {"Rectangle(31,1,11,6) pen 0/1/#123456 brush null"}},
        {"rotated rectangle is a four-corner polygon",
         {kRectangle, 1, 1, 2, 30, 40},
         {10, 10},
         kFullTurn,
         {"Polygon(11,12,40,12,40,50,11,50) pen 0/1/#123456 brush #123456"}},
        {"rectangle turned half",
         {kRectangle, 2, 1, 2, 30, 40},
         {0, 0},
         kHalfTurn,
         {"Polygon(-1,-2,-30,-2,-30,-40,-1,-40) pen 0/1/#123456 brush #FFFFFF"}},
        {"ellipse",
         {kCycle, 0, 0, 0, 5, 3},
         {0, 0},
         none,
         {"Ellipse(0,0,5,3) pen 0/1/#123456 brush null"}},
        {"rotated ellipse loses odd units",
         {kCycle, 0, 0, 0, 5, 3},
         {0, 0},
         kFullTurn,
         {"Ellipse(0,0,4,2) pen 0/1/#123456 brush null"}},
        {"rotated ellipse moves only its centre",
         {kCycle, 0, 10, 0, 20, 4},
         {100, 100},
         kHalfTurn,
         {"Ellipse(80,96,90,100) pen 0/1/#123456 brush null"}},
        {"negative centre sum truncates toward zero",
         {kCycle, 0, -5, 0, 0, 2},
         {0, 0},
         kFullTurn,
         {"Ellipse(-4,0,0,2) pen 0/1/#123456 brush null"}},
        {"ellipse box normalised",
         {kCycle, 0, 5, 0, 0, 3},
         {0, 0},
         none,
         {"Ellipse(0,0,5,3) pen 0/1/#123456 brush null"}},
        {"rotated ellipse box normalised",
         {kCycle, 0, 5, 0, 0, 3},
         {0, 0},
         kFullTurn,
         {"Ellipse(0,0,4,2) pen 0/1/#123456 brush null"}},
        {"arc box passed as given",
         {kArc, 0, 5, 0, 0, 3, 1, 1, 2, 2},
         {10, 10},
         none,
         {"Arc(15,10,10,13,11,11,12,12) pen 0/1/#123456"}},
        {"arc turned half",
         {kArc, 0, 10, 0, 20, 4, 20, 2, 10, 2},
         {100, 100},
         kHalfTurn,
         {"Arc(80,96,90,100,80,98,90,98) pen 0/1/#123456"}},
        {"pie",
         {kArc, 1, 0, 0, 10, 10, 10, 5, 0, 5},
         {0, 0},
         none,
         {"Pie(0,0,10,10,10,5,0,5) pen 0/1/#123456 brush #123456"}},
        {"pie for any non-zero flag",
         {kArc, -1, 0, 0, 10, 10, 10, 5, 0, 5},
         {0, 0},
         none,
         {"Pie(0,0,10,10,10,5,0,5) pen 0/1/#123456 brush #123456"}},
        {"polygon",
         {kPolygon, 0, 3, 0, 0, 10, 0, 5, 8},
         {1, 1},
         none,
         {"Polygon(1,1,11,1,6,9) pen 0/1/#123456 brush null"}},
        {"polygon turned half",
         {kPolygon, 0, 3, 0, 0, 10, 0, 5, 8},
         {0, 0},
         kHalfTurn,
         {"Polygon(0,0,-10,0,-5,-8) pen 0/1/#123456 brush null"}},
        {"polygon without points draws nothing", {kPolygon, 1, 0}, {0, 0}, none, {}},
        {"coordinates wrap instead of overflowing",
         {kLine, PS_SOLID, 1, 2147483647, 0, -2147483647 - 1, 0},
         {1, 0},
         none,
         {"Line(-2147483648,0,-2147483647,0) pen 0/1/#123456"}},
        {"moved boxes wrap too",
         {kRectangle, 0, 2147483647, 0, 0, 0},
         {1, 0},
         none,
         {"Rectangle(-2147483648,0,1,0) pen 0/1/#123456 brush null"}},
        {"widest ellipse re-centred without overflow",
         {kCycle, 0, -2147483647 - 1, 0, 2147483647, 0},
         {5, 0},
         kFullTurn,
         {"Ellipse(-2147483644,0,-2147483642,0) pen 0/1/#123456 brush null"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Render(c.record, c.ptPos, c.angle));
        EXPECT_EQ(TakeCalls(), c.calls);
        // The cases share one context, so a pen or brush left selected by one would carry over
        // into the next.
        ExpectRestored();
    }
}

TEST_F(RendererTest, LineLeavesTheCurrentPositionOnItsSecondPoint) {
    Render({kLine, PS_SOLID, 1, 1, 2, 3, 4}, CPoint(10, 20));
    // The move applies to the stored position too: (3,4) plus (10,20) is (13,24).
    EXPECT_EQ(m_dc.GetCurrentPosition(), CPoint(13, 24));
}

TEST_F(RendererTest, FillModeChoosesTheBrushAndTheOutlineIsAlwaysSolid) {
    struct Mode {
        LONG nFill;
        const char* brush;
    };
    // Only 1 and 2 fill, with the drawing colour and with white. Every other value tried, negative
    // ones included, gives the hollow brush.
    const Mode modes[] = {{1, "#123456"}, {2, "#FFFFFF"}, {0, "null"}, {3, "null"}, {-1, "null"}};
    const std::vector<LONG> shapes[] = {
        {kRectangle, 0, 0, 0, 4, 4},
        {kCycle, 0, 0, 0, 4, 4},
        {kPolygon, 0, 3, 0, 0, 4, 0, 0, 4},
    };
    // Taken by value, since the fill mode is overwritten below and the shapes are const.
    for (std::vector<LONG> record : shapes) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE("opcode " + std::to_string(record[0]) + ", fill " +
                         std::to_string(mode.nFill));
            // Element 1 is the fill mode in all three layouts.
            record[1] = mode.nFill;
            Render(record);
            const std::vector<std::string> calls = TakeCalls();
            // Has to stop the test here, as calls[0] is read next.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_NE(calls[0].find(" pen 0/1/#123456 brush " + std::string(mode.brush)),
                      std::string::npos)
                << calls[0];
            ExpectRestored();
        }
    }
}

TEST_F(RendererTest, ArcWithoutPieDrawsWithTheContextsBrush) {
    Render({kArc, 0, 0, 0, 10, 10, 10, 5, 0, 5});
    ASSERT_EQ(m_target.Calls().size(), 1u);
    // The text of an Arc call names no brush, so the brush is read from the recorded state. This
    // colour differs from the drawing colour and from white, so a brush selected by the renderer
    // would show.
    EXPECT_EQ(m_target.Calls()[0].state.brush.lbColor, 0xABCDEFu);
}

TEST_F(RendererTest, APenOrBrushThatCannotBeMadeDrawsNothingAndLeaksNothing) {
    struct Case {
        const char* name;
        std::vector<LONG> record;
        int nFailPen;   // the pen to fail, 0 for none
        int nFailBrush; // the brush to fail, 0 for none
        // Separate from nFailBrush because only fill mode 1 creates a brush here; white and hollow
        // ones are stock objects.
        bool bFailStock;
    };
    // The cases where the second object fails matter for leaks: the first one already exists by
    // then and has to be released on the failure path.
    const Case cases[] = {
        {"line's pen", {kLine, PS_SOLID, 1, 0, 0, 5, 5}, 1, 0, false},
        {"rectangle's brush", {kRectangle, 1, 0, 0, 5, 5}, 0, 1, false},
        {"rectangle's pen after its brush", {kRectangle, 1, 0, 0, 5, 5}, 1, 0, false},
        {"rectangle's white brush", {kRectangle, 2, 0, 0, 5, 5}, 0, 0, true},
        {"ellipse's hollow brush", {kCycle, 0, 0, 0, 5, 5}, 0, 0, true},
        {"arc's pen", {kArc, 1, 0, 0, 5, 5, 5, 2, 0, 2}, 1, 0, false},
        {"polygon's pen", {kPolygon, 1, 2, 0, 0, 5, 5}, 1, 0, false},
        {"polygon's brush after its pen", {kPolygon, 1, 2, 0, 0, 5, 5}, 0, 1, false},
        {"polygon's hollow brush after its pen", {kPolygon, 0, 2, 0, 0, 5, 5}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting starts at this call, so 1 fails the next pen made, and 0 arms nothing.
        GdiFailNthPen(c.nFailPen);
        GdiFailNthBrush(c.nFailBrush);
        GdiFailStockObjects(c.bFailStock);
        EXPECT_FALSE(Render(c.record));
        GdiFailNthPen(0);
        GdiFailNthBrush(0);
        GdiFailStockObjects(false);
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
        ExpectRestored();
    }
}

TEST_F(RendererTest, RectanglesMakeTheirBrushFirstAndPolygonsTheirPen) {
    // The first object made fails; whether the other kind was already made shows in which of
    // its creations fails next.
    struct Case {
        const char* name;
        std::vector<LONG> record;
        bool bBrushFirst;
    };
    const Case cases[] = {
        {"rectangle", {kRectangle, 1, 0, 0, 5, 5}, true},
        {"ellipse", {kCycle, 1, 0, 0, 5, 5}, true},
        {"polygon", {kPolygon, 1, 2, 0, 0, 5, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Arm the first object of the expected kind to fail and the second of the other.
        GdiFailNthBrush(c.bBrushFirst ? 1 : 2);
        // For the rectangle, brush 1 and pen 2 are armed. With the brush made first, Render stops
        // there and the pen count is untouched.
        GdiFailNthPen(c.bBrushFirst ? 2 : 1);
        EXPECT_FALSE(Render(c.record));
        // The other kind was never made, so its next creation succeeds and the one after fails.
        if (c.bBrushFirst) {
            HPEN h1 = ::CreatePen(PS_SOLID, 1, 0);
            HPEN h2 = ::CreatePen(PS_SOLID, 1, 0);
            // Had the renderer made a pen before its brush, h1 would have been the second pen
            // since arming and come back null.
            EXPECT_NE(h1, nullptr);
            EXPECT_EQ(h2, nullptr);
            ::DeleteObject(h1);
        } else {
            HBRUSH h1 = ::CreateSolidBrush(0);
            HBRUSH h2 = ::CreateSolidBrush(0);
            // The same check for polygons, with the kinds exchanged: a brush made before the pen
            // would have used up the first creation and left h1 null.
            EXPECT_NE(h1, nullptr);
            EXPECT_EQ(h2, nullptr);
            ::DeleteObject(h1);
        }
        GdiFailNthPen(0);
        GdiFailNthBrush(0);
        ExpectRestored();
    }
}

TEST_F(RendererTest, PieBrushThatCannotBeMadeRaisesTheResourceException) {
    GdiFailNthBrush(1);
    // Declared outside the try block so that the checks run after the handler. Unlike the other
    // shapes, which return false, a pie whose brush fails throws.
    CException* pCaught = nullptr;
    try {
        Render({kArc, 1, 0, 0, 10, 10, 10, 5, 0, 5});
    } catch (CResourceException* e) {
        pCaught = e;
    }
    ASSERT_NE(pCaught, nullptr);
    // MFC exceptions are caught by pointer and released with Delete(), not with the delete
    // operator, as not every one of them is on the heap.
    pCaught->Delete();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    // The pen is put back and released on the way out.
    ExpectRestored();
}

// A target that notes, at every call, what a host's target could see of the context: the pen and
// brush selected (their values and whether they can be deleted) and the live-object count.
class WatchingTarget : public RecordingTarget {
public:
    // Must be set before the first drawing call, since Note() uses it unchecked. It can't come
    // through construction, because the CDC itself is built from the target.
    CDC* pDC = nullptr;
    std::vector<std::string> seen;

    void Line(const DrawState& st, POINT from, POINT to) override {
        Note();
        RecordingTarget::Line(st, from, to);
    }
    void Rectangle(const DrawState& st, const RECT& rc) override {
        Note();
        RecordingTarget::Rectangle(st, rc);
    }
    void Ellipse(const DrawState& st, const RECT& rc) override {
        Note();
        RecordingTarget::Ellipse(st, rc);
    }
    void Polygon(const DrawState& st, const POINT* pts, int nCount) override {
        Note();
        RecordingTarget::Polygon(st, pts, nCount);
    }
    void Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) override {
        Note();
        RecordingTarget::Arc(st, rc, start, end);
    }
    void Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) override {
        Note();
        RecordingTarget::Pie(st, rc, start, end);
    }

private:
    void Note() {
        LOGPEN lp{};
        LOGBRUSH lb{};
        ::GetLogPen(pDC->GetCurrentPen(), &lp);
        ::GetLogBrush(pDC->GetCurrentBrush(), &lb);
        // The two digits at the end are the results of real attempts to delete the selected pen
        // and brush, made in the middle of the drawing call.
        seen.push_back(std::to_string(lp.lopnStyle) + "/" + std::to_string(lp.lopnWidth.x) + "/" +
                       std::to_string(lp.lopnColor) + " " + std::to_string(lb.lbStyle) + "/" +
                       std::to_string(lb.lbColor) + " live " + std::to_string(GdiLiveObjects()) +
                       " deletable " + std::to_string(::DeleteObject(pDC->GetCurrentPen())) +
                       std::to_string(::DeleteObject(pDC->GetCurrentBrush())));
    }
};

// A target that arms a creation failure, never reached, from inside its first call, so that the
// next Draw takes the ordinary way.
class ArmingTarget : public WatchingTarget {
public:
    void Line(const DrawState& st, POINT from, POINT to) override {
        WatchingTarget::Line(st, from, to);
        // Stays armed after the Draw that triggered it, until Watch clears it at its end.
        GdiFailNthPen(1000000);
    }
};

// Every kind of record, each fill mode, a pie and a host's own pen selected beforehand.
template <class Target = WatchingTarget> std::vector<std::string> Watch(bool bOrdinaryWay) {
    // An armed failure, reached or not, keeps TransientObjects inactive, which is what forces the
    // ordinary way.
    if (bOrdinaryWay)
        GdiFailNthPen(1000000); // armed but never reached: pens are made, selected and deleted
    Target target;
    CDC dc(&target);
    target.pDC = &dc;
    CPen own(PS_DOT, 2, 0x00FF00);
    CPen* pOld = dc.SelectObject(&own);
    CRect rc(-10, -10, 10, 10);
    CFigure& figure = *new CFigure(900, "", rc, 0); // the registry owns it
    // Eight shapes, seven before the colour change and one after it, closed by kEnd.
    const LONG stream[] = {
        kLine, 3, 2, 0,      0, 5, 5,          kRectangle, 1, 0,    0, 4, 4, kRectangle, 2,   0,
        0,     4, 4, kCycle, 0, 1, 1,          6,          6, kArc, 0, 0, 0, 8,          8,   8,
        4,     0, 4, kArc,   1, 0, 0,          8,          8, 8,    4, 0, 4, kPolygon,   1,   3,
        0,     0, 4, 0,      2, 3, kNextColor, kLine,      0, 1,    1, 1, 2, 2,          kEnd};
    for (LONG n : stream)
        figure.m_data.Add(DWORD(n));
    CPoint pt(50, 60);
    COLORREF colors[] = {0x0000FF, 0xFF0000};
    figure.Draw(&dc, pt, colors, 2, 0);
    figure.Draw(&dc, pt, 0x123456, 0.5);
    std::vector<std::string> seen = target.seen;
    for (const auto& call : target.Calls())
        seen.push_back(Describe(call));
    LOGPEN lp{};
    ::GetLogPen(dc.GetCurrentPen(), &lp);
    // Taken while the host's pen should still be selected: a Draw that left its own pen behind
    // would show another style than PS_DOT, and a leak would raise the count.
    seen.push_back("after " + std::to_string(lp.lopnStyle) + " live " +
                   std::to_string(GdiLiveObjects()));
    // The host's pen is destroyed before the context, being declared after it, so it has to be
    // deselected first.
    dc.SelectObject(pOld);
    GdiFailNthPen(0);
    CFigure::RemoveAllFigures();
    return seen;
}

class TransientObjectsTest : public FigureRegistryTest {};

TEST_F(TransientObjectsTest, DrawingShowsTheSameWithOrWithoutObjectsBeingMade) {
    const std::vector<std::string> made = Watch(true);
    const std::vector<std::string> transient = Watch(false);
    // Guards against two lists that match because little was drawn. Eight shapes in two Draws give
    // 16 notes, 16 call descriptions and the closing line, 33 in all.
    EXPECT_GT(made.size(), 20u);
    // The notes include the live count, so transient objects must count as live just as made ones
    // do.
    EXPECT_EQ(transient, made);
}

TEST_F(TransientObjectsTest, AFailureArmedDuringAWalkShowsTheSame) {
    const std::vector<std::string> made = Watch(true);
    // The first Draw with the transient objects, the second with pens and brushes made.
    EXPECT_EQ(Watch<ArmingTarget>(false), made);
}

TEST_F(TransientObjectsTest, ActiveOnlyWhenNothingIsArmedAndNoneIsActive) {
    CDC dc;
    {
        TransientObjects outer(&dc);
        EXPECT_TRUE(outer.IsActive());
        TransientObjects inner(&dc);
        EXPECT_FALSE(inner.IsActive()) << "a second on the same thread";
    }
    // The outer object is gone by now, so a refusal here can only come from the armed failure.
    // Each round arms one kind and clears the others: pen, brush, then stock objects.
    for (int n = 0; n < 3; ++n) {
        GdiFailNthPen(n == 0 ? 5 : 0);
        GdiFailNthBrush(n == 1 ? 5 : 0);
        GdiFailStockObjects(n == 2);
        TransientObjects armed(&dc);
        EXPECT_FALSE(armed.IsActive()) << n;
    }
    GdiFailNthBrush(0);
    GdiFailStockObjects(false);
    const HPEN hBefore = dc.GetCurrentPen();
    // Both baselines are taken after disarming and before any transient object is selected.
    const int nLive = GdiLiveObjects();
    HGDIOBJ hTransientPen = nullptr, hTransientBrush = nullptr;
    {
        TransientObjects objects(&dc);
        ASSERT_TRUE(objects.IsActive());
        objects.Pen(PS_DASH, 3, 0x0000FF);
        objects.SolidBrush(0x00FF00);
        LOGPEN lp{};
        ASSERT_TRUE(::GetLogPen(dc.GetCurrentPen(), &lp));
        EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
        EXPECT_EQ(lp.lopnWidth.x, 3);
        EXPECT_EQ(lp.lopnColor, COLORREF(0x0000FF));
        EXPECT_EQ(dc.State().brush.lbColor, COLORREF(0x00FF00));
        // One pen and one brush.
        EXPECT_EQ(GdiLiveObjects(), nLive + 2);
        EXPECT_FALSE(::DeleteObject(dc.GetCurrentPen())) << "selected objects are not deleted";
        hTransientPen = dc.GetCurrentPen();
        hTransientBrush = dc.GetCurrentBrush();
    }
    EXPECT_EQ(dc.GetCurrentPen(), hBefore);
    EXPECT_EQ(GdiLiveObjects(), nLive);
    // A host that kept the handles from inside a drawing call cannot delete what the thread
    // keeps for the next one, nor have it handed out again as a pen of its own.
    EXPECT_FALSE(::DeleteObject(hTransientPen));
    EXPECT_FALSE(::DeleteObject(hTransientBrush));
    EXPECT_EQ(GdiLiveObjects(), nLive);
    const HPEN hMade = ::CreatePen(PS_SOLID, 1, 0);
    EXPECT_NE(hMade, hTransientPen);
    ::DeleteObject(hMade);
    TransientObjects again(&dc);
    ASSERT_TRUE(again.IsActive());
    again.Pen(PS_SOLID, 2, 0x123456);
    // The same handle comes back although style, width and colour differ, so the thread's kept pen
    // takes on new values instead of being replaced. It also shows that the refused deletion left
    // it usable.
    EXPECT_EQ(dc.GetCurrentPen(), hTransientPen);
}

} // namespace
} // namespace pelmora::test
