/*
 * Feeds CFigure::Draw hand-written streams of LONG words and checks what reaches the device. The
 * fixture-based tests build a figure with MakeFigure, draw it into m_dc and compare the text that
 * TakeCalls returns, which gives shape, coordinates, pen and brush. TakeCalls also empties the
 * record, so it separates one Draw from the next. The failure tests arm a pen or brush failure
 * before drawing, then check how far the walk got and whether the context was put back. The batch
 * tests make their own CDC over small recording targets that count BeginBatch and EndBatch.
 */
#include "symbols/Figure.h"

#include "DrawSupport.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace pelmora::test {
namespace {

using namespace pelmora::figure;

// Each colour lights a different channel with a different value, so the pen text in a recorded
// call shows which array entry was used, and swapped channels would show too.
constexpr COLORREF kA = RGB(0xAA, 0, 0); // #AA0000
constexpr COLORREF kB = RGB(0, 0xBB, 0); // #00BB00
constexpr COLORREF kC = RGB(0, 0, 0xCC); // #0000CC

// A complete seven-word record: opcode, pen style, pen width, then the start and end points. It
// carries no end marker, so it can be chained with Join. The text below holds only when the line
// is drawn at (0,0), unrotated and in kColor.
const std::vector<LONG> kSomeLine = {kLine, PS_SOLID, 1, 0, 0, 5, 5};
const char* const kSomeLineDrawn = "Line(0,0,5,5) pen 0/1/#123456";

// Concatenates the parts as they are, adding neither separators nor an end marker. A caller that
// wants a terminated stream must pass {kEnd} itself, and the cases for unterminated streams depend
// on that.
std::vector<LONG> Join(std::initializer_list<std::vector<LONG>> parts) {
    std::vector<LONG> words;
    for (const auto& part : parts)
        words.insert(words.end(), part.begin(), part.end());
    return words;
}

using CFigureDrawTest = DrawingTest;

// The recorded shape tells which path Draw took: the plain path gives a Rectangle call, the
// rotated one a Polygon of the four corners, even when a full turn brings them back to where they
// were. A half turn maps (x,y) to (-x,-y), so corner (30,2) becomes (-30,-2). Each case runs
// through both the colour-array and the single-colour operation, which must agree.
TEST_F(CFigureDrawTest, AnAngleOfZeroOrNaNDrawsUnrotated) {
    CFigure* p = MakeFigure({kRectangle, 0, 1, 2, 30, 40, kEnd});
    const std::string unrotated = "Rectangle(1,2,30,40) pen 0/1/#123456 brush null";
    const std::string sameCorners = "Polygon(1,2,30,2,30,40,1,40) pen 0/1/#123456 brush null";
    struct Case {
        double dAngle;
        std::string call;
    };
    const Case cases[] = {
        {0.0, unrotated},
        {-0.0, unrotated},
        {std::numeric_limits<double>::quiet_NaN(), unrotated},
        {2 * std::numbers::pi, sameCorners}, // a full turn still takes the rotated path
        {std::numbers::pi, "Polygon(-1,-2,-30,-2,-30,-40,-1,-40) pen 0/1/#123456 brush null"},
    };
    CPoint ptPos(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dAngle);
        COLORREF colors[] = {kColor};
        p->Draw(&m_dc, ptPos, colors, 1, c.dAngle);
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{c.call});
        p->Draw(&m_dc, ptPos, kColor, c.dAngle);
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{c.call});
    }
}

// At three half turns the short constant leaves a sine of about 1.08e-8; times 9999999 that is
// 0.11, below the 0.5 at which rounding would move a coordinate.
TEST_F(CFigureDrawTest, TurnNumbersOneToThreeTurnByHalfTurns) {
    // Coordinates just under ten million still land exactly on (-x, -y).
    CFigure* p = MakeFigure({kRectangle, 0, -9999999, 1, 9999999, -2, kEnd});
    const std::string unrotated = "Rectangle(-9999999,1,9999999,-2) pen 0/1/#123456 brush null";
    const std::string sameCorners =
        "Polygon(-9999999,1,9999999,1,9999999,-2,-9999999,-2) pen 0/1/#123456 brush null";
    const std::string halfTurn =
        "Polygon(9999999,-1,-9999999,-1,-9999999,2,9999999,2) pen 0/1/#123456 brush null";
    struct Case {
        int nTurn;
        std::string call;
    };
    // Turn numbers outside 1 to 3 draw unrotated and are not reduced modulo 4: INT_MAX leaves a
    // remainder of 3, which would give a half turn, and 4 must give the plain Rectangle, not the
    // Polygon of a full turn.
    const Case cases[] = {
        {0, unrotated},       {4, unrotated}, {-1, unrotated},  {INT_MIN, unrotated},
        {INT_MAX, unrotated}, {1, halfTurn},  {2, sameCorners}, {3, halfTurn},
    };
    CPoint ptPos(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTurn);
        COLORREF colors[] = {kColor};
        p->Draw(&m_dc, ptPos, colors, 1, c.nTurn);
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{c.call});
    }
}

TEST_F(CFigureDrawTest, TurnNumbersUseTheShortHalfTurnConstant) {
    // sin(3.14159265) is 3.59e-9 where sin(pi) is 1.2e-16: far from the origin the turned point
    // moves by -0.72 and rounds to -1, where full-precision pi would leave it at 0.
    CFigure* p = MakeFigure({kLine, PS_SOLID, 1, 0, 200000000, 0, 0, kEnd});
    COLORREF colors[] = {kColor};
    CPoint ptPos(0, 0);
    // The last argument must stay an int: 1 selects the turn-number operation, while 1.0 would
    // select the one that takes an angle in radians.
    p->Draw(&m_dc, ptPos, colors, 1, 1);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"Line(-1,-200000000,0,0) pen 0/1/#123456"});
}

// A host calls Draw through the figure's table of virtual functions, so the three operations
// must keep their slots after the destructor's two (the Itanium ABI's complete and deleting
// destructors). A pointer to a virtual member holds 1 + the slot's byte offset.
template <class P> std::ptrdiff_t VirtualSlot(P pmf) {
    // The pointer is copied into two words, the second being the adjustment to this, which is not
    // needed here. With 8-byte pointers a first word of 17 means byte offset 16, so slot 2. The
    // static_assert stops the build where member pointers have another size.
    std::ptrdiff_t words[2];
    static_assert(sizeof(pmf) == sizeof(words));
    std::memcpy(words, &pmf, sizeof words);
    return (words[0] - 1) / std::ptrdiff_t(sizeof(void*));
}

// Draw is overloaded, so &CFigure::Draw is ambiguous until a static_cast to an exact signature
// picks one. Slots 0 and 1 belong to the destructor, hence the count from 2. Reordering the
// declarations, or putting a new virtual function before them, breaks these numbers.
TEST(CFigureDrawSlotsTest, TheThreeDrawOperationsFollowTheDestructor) {
    using PTurn = void (CFigure::*)(CDC*, CPoint&, COLORREF*, int, int);
    using PColorsAngle = void (CFigure::*)(CDC*, CPoint&, COLORREF*, int, double);
    using PColorAngle = void (CFigure::*)(CDC*, CPoint&, COLORREF, double);
    EXPECT_EQ(VirtualSlot(static_cast<PTurn>(&CFigure::Draw)), 2);
    EXPECT_EQ(VirtualSlot(static_cast<PColorsAngle>(&CFigure::Draw)), 3);
    EXPECT_EQ(VirtualSlot(static_cast<PColorAngle>(&CFigure::Draw)), 4);
}

TEST_F(CFigureDrawTest, EachColourGroupTakesItsEntryAndEntryZeroPastTheCount) {
    CFigure* p = MakeFigure(Join({kSomeLine,
                                  {kNextColor},
                                  kSomeLine,
                                  {kNextColor},
                                  kSomeLine,
                                  {kNextColor},
                                  kSomeLine,
                                  {kEnd}}));
    const std::vector<LONG> before = Stream(p);
    struct Case {
        const char* name;
        int nColors;
        std::vector<std::string> pens;
    };
    // The count decides, not the array's real length: with a count of 2 the third group takes
    // entry 0 although colors[2] exists. Counts of 0 and -1 still read entry 0, so a caller has to
    // supply at least one colour whatever count it passes.
    const Case cases[] = {
        {"two colours", 2, {"#AA0000", "#00BB00", "#AA0000", "#AA0000"}},
        {"three colours", 3, {"#AA0000", "#00BB00", "#0000CC", "#AA0000"}},
        {"one colour", 1, {"#AA0000", "#AA0000", "#AA0000", "#AA0000"}},
        {"count 0", 0, {"#AA0000", "#AA0000", "#AA0000", "#AA0000"}},
        {"negative count", -1, {"#AA0000", "#AA0000", "#AA0000", "#AA0000"}},
    };
    COLORREF colors[] = {kA, kB, kC};
    // A position other than the origin shows that the figure is shifted: (0,0)-(5,5) becomes
    // (3,4)-(8,9).
    CPoint ptPos(3, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected;
        for (const std::string& pen : c.pens)
            expected.push_back("Line(3,4,8,9) pen 0/1/" + pen);
        // The literal 0 picks the turn-number operation and the 0.0 below picks the angle one, so
        // both are held to the same colour rule.
        p->Draw(&m_dc, ptPos, colors, c.nColors, 0);
        EXPECT_EQ(TakeCalls(), expected);
        p->Draw(&m_dc, ptPos, colors, c.nColors, 0.0);
        EXPECT_EQ(TakeCalls(), expected);
    }
    // The one-colour operation draws every group in its colour.
    p->Draw(&m_dc, ptPos, kB, 0.0);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>(4, "Line(3,4,8,9) pen 0/1/#00BB00"));

    // Drawing changes neither the point nor the stream.
    EXPECT_EQ(ptPos, CPoint(3, 4));
    EXPECT_EQ(Stream(p), before);
    ExpectRestored();
}

// After a figure, the host's next line is drawn with the host's pen, its values and not only
// its handle put back into the context.
TEST_F(CFigureDrawTest, TheHostsNextLineDrawsWithItsOwnPen) {
    CFigure* p = MakeFigure(Join({kSomeLine, {kEnd}}));
    CPoint at(3, 4);
    p->Draw(&m_dc, at, RGB(0xAA, 0, 0), 0.0);
    // Discards the figure's own line, so that the comparison below sees just the host's.
    TakeCalls();
    m_dc.MoveTo(0, 0);
    m_dc.LineTo(5, 5);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"Line(0,0,5,5) pen 1/7/#0F0F0F"});
    ExpectRestored();
}

TEST_F(CFigureDrawTest, TheWalkEndsWithoutReadingOutsideTheStream) {
    struct Case {
        const char* name;
        std::vector<LONG> words;
        size_t nDrawn; // lines drawn before the walk ends
    };
    // Most streams open with a good line, so nDrawn shows where the walk stopped, and a second
    // good line after the bad word would raise the count if the walk went on. A polygon record
    // takes 3 + 2 * count words. For INT_MAX that sum wraps to 1 in 32-bit arithmetic and would
    // seem to fit, so the count has to be checked against the words that remain.
    const Case cases[] = {
        {"empty stream", {}, 0},
        {"end marker only", {kEnd}, 0},
        {"nothing after the end marker", Join({kSomeLine, {kEnd}, kSomeLine, {kEnd}}), 1},
        {"opcode 0", Join({kSomeLine, {0}, kSomeLine, {kEnd}}), 1},
        {"opcode 6", Join({kSomeLine, {6}, kSomeLine, {kEnd}}), 1},
        {"opcode 8", Join({kSomeLine, {8}, kSomeLine, {kEnd}}), 1},
        {"an empty polygon goes on", Join({{kPolygon, 1, 0}, kSomeLine, {kEnd}}), 1},
        {"no end marker", Join({kSomeLine, kSomeLine}), 2},
        {"separator last", Join({kSomeLine, {kNextColor}}), 1},
        {"record cut short", Join({kSomeLine, {kLine, PS_SOLID, 1, 0, 0, 5}}), 1},
        {"opcode alone", Join({kSomeLine, {kArc}}), 1},
        {"polygon without its count", Join({kSomeLine, {kPolygon, 1}}), 1},
        {"polygon points past the end", Join({kSomeLine, {kPolygon, 1, 3, 0, 0, 5, 5}}), 1},
        {"polygon count far past the end", Join({kSomeLine, {kPolygon, 1, INT_MAX, 0, 0}}), 1},
        // Read as it lies, a count of -1 would make the record one word long and the walk
        // would go on inside the polygon's points.
        {"negative polygon count", Join({kSomeLine, {kPolygon, 1, -1}, kSomeLine, {kEnd}}), 1},
        {"most negative polygon count", Join({kSomeLine, {kPolygon, 1, INT_MIN}, {kEnd}}), 1},
    };
    COLORREF colors[] = {kColor};
    CPoint ptPos(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFigure* p = MakeFigure(c.words);
        // Runs each stream through the plain and the rotated path. The text is compared for turn 0
        // alone, since a half turn changes the coordinates, and the emptiness test guards calls[0]
        // for streams that draw nothing.
        for (int nTurn : {0, 1}) {
            p->Draw(&m_dc, ptPos, colors, 1, nTurn);
            const std::vector<std::string> calls = TakeCalls();
            EXPECT_EQ(calls.size(), c.nDrawn);
            if (nTurn == 0 && !calls.empty()) {
                EXPECT_EQ(calls[0], kSomeLineDrawn);
            }
        }
        ExpectRestored();
    }
}

TEST_F(CFigureDrawTest, ALargePolygonThatFitsInTheStreamIsDrawn) {
    // Point i is (i,-i) and the figure is drawn at (1,1), so it lands on (i+1, 1-i). The last
    // point, i = 99999, becomes (100000,-99998), which is (n, 2-n). The arguments hold x and y in
    // turn, putting the last x at index 2 * (n - 1). The size checks are ASSERTs because the
    // indexing after them relies on those sizes.
    const int n = 100000;
    std::vector<LONG> words = {kPolygon, 1, n};
    for (int i = 0; i < n; ++i) {
        words.push_back(i);
        words.push_back(-i);
    }
    words.push_back(kEnd);
    CFigure* p = MakeFigure(words);
    CPoint ptPos(1, 1);
    p->Draw(&m_dc, ptPos, kColor, 0.0);
    ASSERT_EQ(m_target.Calls().size(), 1u);
    const std::vector<int>& args = m_target.Calls()[0].args;
    ASSERT_EQ(args.size(), size_t(2 * n));
    EXPECT_EQ(args[2 * (n - 1)], n);
    EXPECT_EQ(args[2 * (n - 1) + 1], 2 - n);
    ExpectRestored();
}

TEST_F(CFigureDrawTest, ARendererFailingOnTheThirdRecordEndsTheWalk) {
    CFigure* p = MakeFigure({kLine,      PS_SOLID, 1, 0, 0, 5, 5, // pen 1
                             kRectangle, 1,        0, 0, 5, 5,    // brush 1, pen 2
                             kCycle,     1,        0, 0, 5, 5,    // brush 2, pen 3
                             kLine,      PS_SOLID, 1, 0, 0, 5, 5, // pen 4
                             kEnd});
    struct Case {
        const char* name;
        int nFailPen;
        int nFailBrush;
    };
    // Pens and brushes are counted separately over the walk, so pen 3 and brush 2 both belong to
    // the third record. A 0 arms no failure of that kind. Either way the first two records stay
    // drawn, the fourth is not reached and no exception leaves Draw.
    const Case cases[] = {{"pen", 3, 0}, {"brush", 0, 2}};
    CPoint ptPos(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GdiFailNthPen(c.nFailPen);
        GdiFailNthBrush(c.nFailBrush);
        p->Draw(&m_dc, ptPos, kColor, 0.0);
        EXPECT_EQ(TakeCalls(),
                  (std::vector<std::string>{kSomeLineDrawn,
                                            "Rectangle(0,0,5,5) pen 0/1/#123456 brush #123456"}));
        ExpectRestored();
    }
}

// A target that, from inside its first call, arms the failure of the next pen made.
class ArmingOnceTarget : public RecordingTarget {
public:
    void Line(const DrawState& st, POINT from, POINT to) override {
        // The line is recorded before the failure is armed, so the arming call itself still
        // counts. The flag stays set across Draws on the same target, so later lines cannot arm
        // another failure.
        RecordingTarget::Line(st, from, to);
        if (!m_bArmed)
            GdiFailNthPen(1);
        m_bArmed = true;
    }

private:
    bool m_bArmed = false;
};

TEST_F(CFigureDrawTest, AFailureArmedInsideAWalkAppliesFromTheNextDraw) {
    // The walk decides once whether pens are made for its records: the one that is running
    // draws on, and the next Draw meets the failure at its first pen.
    CFigure* p = MakeFigure(Join({kSomeLine, kSomeLine, kSomeLine, {kEnd}}));
    ArmingOnceTarget target;
    // The context belongs to the fixture and outlives this local target, so m_target has to be set
    // again before the test returns. The checks in between are EXPECTs, which do not leave the
    // test early. Calls add up over both Draws, so a total that stays at 3 means the second drew
    // nothing.
    m_dc.SetTarget(&target);
    CPoint ptPos(0, 0);
    p->Draw(&m_dc, ptPos, kColor, 0.0);
    EXPECT_EQ(target.Calls().size(), 3u);
    p->Draw(&m_dc, ptPos, kColor, 0.0);
    EXPECT_EQ(target.Calls().size(), 3u) << "the second Draw draws nothing";
    EXPECT_FALSE(GdiFailureArmed()) << "the failure was used up";
    m_dc.SetTarget(&m_target);
    ExpectRestored();
}

TEST_F(CFigureDrawTest, APiesBrushFailurePassesOutOfDraw) {
    // The arc record is filled, so it needs a brush. Unlike the rectangle and cycle records, whose
    // failed brush quietly ends the walk, this failure surfaces as a CResourceException. The first
    // line is already drawn by then, and the context must still be restored.
    CFigure* p =
        MakeFigure(Join({kSomeLine, {kArc, 1, 0, 0, 10, 10, 10, 5, 0, 5}, kSomeLine, {kEnd}}));
    GdiFailNthBrush(1);
    CPoint ptPos(0, 0);
    // The exception is thrown as a pointer and whoever catches it must release it with Delete.
    // Keeping it outside the handler lets the ASSERT end the test if nothing was thrown.
    CException* pCaught = nullptr;
    try {
        p->Draw(&m_dc, ptPos, kColor, 1.0);
    } catch (CResourceException* e) {
        pCaught = e;
    }
    ASSERT_NE(pCaught, nullptr);
    pCaught->Delete();
    EXPECT_EQ(m_target.Calls().size(), 1u);
    ExpectRestored();
}

// Counts the batches it is given and the calls that arrive outside one.
class BatchCountingTarget : public RecordingTarget {
public:
    void BeginBatch() override {
        ++nBegun;
        ++nDepth;
    }
    void EndBatch() override { --nDepth; }
    void Line(const DrawState& st, POINT from, POINT to) override {
        // Adds 1 when no batch is open. Only Line is overridden, so other shapes arriving outside
        // a batch are not counted.
        nOutside += nDepth == 0;
        RecordingTarget::Line(st, from, to);
    }

    int nBegun = 0;
    int nDepth = 0;
    int nOutside = 0;
};

using CFigureBatchTest = FigureRegistryTest;

TEST_F(CFigureBatchTest, EachDrawIsOneBatchAlsoWhenAnExceptionLeavesIt) {
    CRect rc;
    // The figure is built directly and its words are added one at a time to its data. The cast to
    // DWORD keeps the bits of negative values.
    CFigure* p = new CFigure(1, "F", rc, 0);
    for (LONG w : Join({kSomeLine, {kArc, 1, 0, 0, 10, 10, 10, 5, 0, 5}, kSomeLine, {kEnd}}))
        p->GetData()->Add(DWORD(w));
    BatchCountingTarget target;
    CDC dc(&target);
    CPoint ptPos(0, 0);

    p->Draw(&dc, ptPos, kColor, 0.0);
    EXPECT_EQ(target.nBegun, 1);
    EXPECT_EQ(target.nDepth, 0);
    EXPECT_EQ(target.Calls().size(), 3u);

    GdiFailNthBrush(1);
    // Remembers the throw instead of asserting inside the handler, so the batch counters are
    // checked in either case. A depth of 0 after the throw shows that EndBatch ran while the
    // exception was leaving Draw.
    bool bThrown = false;
    try {
        p->Draw(&dc, ptPos, kColor, 0.0);
    } catch (CResourceException* e) {
        e->Delete();
        bThrown = true;
    }
    // Disarms a failure that Draw may not have used up, so it cannot reach a later test.
    GdiFailNthBrush(0);
    EXPECT_TRUE(bThrown);
    EXPECT_EQ(target.nBegun, 2);
    EXPECT_EQ(target.nDepth, 0) << "the batch was left open";
    EXPECT_EQ(target.nOutside, 0);
}

// A target that takes only one half of the batch as its own, or whose device-target part is not
// its first base, gets each call it overrides as often as it is given a batch.
class OnlyBeginsTarget : public RecordingTarget {
public:
    void BeginBatch() override { ++nBegun; }
    int nBegun = 0;
};
class OnlyEndsTarget : public RecordingTarget {
public:
    void EndBatch() override { ++nEnded; }
    int nEnded = 0;
};
// Has a virtual destructor and a data member, so it takes up room at the front of SecondBaseTarget
// and the device-target part starts at a non-zero offset. Batch calls must then go through a
// correctly adjusted pointer, or the counters would be read and written in the wrong place.
struct SomethingElse {
    virtual ~SomethingElse() = default;
    int nOther = 7;
};
class SecondBaseTarget : public SomethingElse, public BatchCountingTarget {};

TEST_F(CFigureBatchTest, EveryBatchCallATargetOverridesReachesIt) {
    CRect rc;
    CFigure* p = new CFigure(1, "F", rc, 0);
    for (LONG w : Join({kSomeLine, kSomeLine, {kEnd}}))
        p->GetData()->Add(DWORD(w));
    CPoint ptPos(0, 0);
    // Taking DeviceTarget& makes the conversion from the derived type happen here, as it would for
    // a host. One Draw is unrotated and one turned by 0.5, so a target should see two batches and,
    // with two lines in the stream, four Line calls.
    const auto DrawTwice = [&](DeviceTarget& target) {
        CDC dc(&target);
        p->Draw(&dc, ptPos, kColor, 0.0);
        p->Draw(&dc, ptPos, kColor, 0.5);
    };
    OnlyBeginsTarget begins;
    DrawTwice(begins);
    EXPECT_EQ(begins.nBegun, 2);
    EXPECT_EQ(begins.Calls().size(), 4u);
    OnlyEndsTarget ends;
    DrawTwice(ends);
    EXPECT_EQ(ends.nEnded, 2);
    SecondBaseTarget second;
    DrawTwice(second);
    EXPECT_EQ(second.nBegun, 2);
    EXPECT_EQ(second.nDepth, 0);
    EXPECT_EQ(second.nOutside, 0);
    EXPECT_EQ(second.Calls().size(), 4u);
}

} // namespace
} // namespace pelmora::test
