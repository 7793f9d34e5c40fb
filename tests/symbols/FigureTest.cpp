/*
 * Checks how a figure is built, registered, replaced and destroyed, and how its focus points, its
 * header copies and the library's file name behave. Constructing a figure enters it in the
 * registry shared by the whole class, so the tests allocate with new and mostly let the registry
 * free the figures, which the fixture also empties around each test. The last test needs no
 * figure: it measures single records held in a word array.
 */
#include "symbols/Figure.h"

#include "FigureSupport.h"

#include <gtest/gtest.h>

namespace pelmora::test {
namespace {

// Counts its destructions, which run through CFigure's virtual destructor.
struct CountedFigure : CFigure {
    // Keeps the address of the caller's counter, not a copy, so the counter must outlive the
    // figure.
    CountedFigure(WORD w, const char* lpszName, CRect rc, int nFocus, int& nDestroyed)
        : CFigure(w, lpszName, rc, nFocus), m_pnDestroyed(&nDestroyed) {}
    ~CountedFigure() override { ++*m_pnDestroyed; }
    int* m_pnDestroyed;
};

using CFigureTest = FigureRegistryTest;

TEST_F(CFigureTest, ConstructorFillsTheFiguresAndRegistersIt) {
    CRect rc(-10, -10, 10, 10);
    CFigure* p = new CFigure(40, "T2", rc, 3);
    EXPECT_EQ(p->m_wType, 40);
    EXPECT_STREQ(p->GetBlockName(), "T2");
    EXPECT_EQ(p->GetFigureRect(), rc);
    EXPECT_EQ(p->m_nFocus, 3);
    EXPECT_NE(p->m_pFocus, nullptr);
    EXPECT_EQ(p->m_wParam, 0);
    EXPECT_EQ(p->m_fLower, 0.0f);
    EXPECT_EQ(p->m_fUpper, 0.0f);
    EXPECT_EQ(p->m_crColor, 0x00FF0000u);
    // GetData hands out the member array itself, so words added through either one are seen by the
    // other.
    EXPECT_EQ(p->GetData(), &p->m_data);
    EXPECT_EQ(p->GetData()->GetSize(), 0);
    EXPECT_EQ(CFigure::GetFigureCount(), 1);
    EXPECT_EQ(Registry::At(40), p);

    // No points for a count of 0 or less.
    CRect rcEmpty;
    EXPECT_EQ((new CFigure(1, "", rcEmpty, 0))->m_pFocus, nullptr);
    EXPECT_EQ((new CFigure(2, "", rcEmpty, -5))->m_pFocus, nullptr);
    EXPECT_EQ(CFigure::GetFigureCount(), 3);
}

TEST_F(CFigureTest, ALaterFigureTakesTheCodeOverAndOnlyRegisteredOnesAreDestroyed) {
    int nFirst = 0, nSecond = 0, nOther = 0;
    auto* pFirst = new CountedFigure(40, "A", CRect(), 0, nFirst);
    auto* pSecond = new CountedFigure(40, "B", CRect(), 0, nSecond);
    new CountedFigure(0xFFFF, "C", CRect(), 0, nOther);
    // Three figures were built but two of them share code 40, so the count is of codes, not of
    // constructions.
    EXPECT_EQ(CFigure::GetFigureCount(), 2);
    EXPECT_EQ(Registry::At(40), pSecond);

    CFigure::RemoveAllFigures();
    EXPECT_EQ(CFigure::GetFigureCount(), 0);
    EXPECT_EQ(nSecond, 1);
    EXPECT_EQ(nOther, 1);
    // The displaced figure is the caller's to free.
    EXPECT_EQ(nFirst, 0);
    // The destructor still writes to nFirst here, which is why the counters are declared ahead of
    // the figures.
    delete pFirst;

    CFigure::RemoveAllFigures(); // on an empty registry
    EXPECT_EQ(CFigure::GetFigureCount(), 0);
}

TEST_F(CFigureTest, FocusPointsStayInsideTheArray) {
    CRect rc;
    CFigure* p = new CFigure(1, "F", rc, 2);
    p->SetFocusPoint(0, 1, 2);
    p->SetFocusPoint(1, 3, 4);
    p->SetFocusPoint(2, 9, 9);  // past the last point
    p->SetFocusPoint(-1, 9, 9); // before the first
    struct Case {
        int nIndex;
        CPoint expected;
    };
    // Indexes are clamped to the two points: 5 and 2 give point 1, and -1 gives point 0. The
    // lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    for (const Case& c : {Case{0, {1, 2}}, Case{1, {3, 4}}, Case{5, {3, 4}}, Case{2, {3, 4}},
                          Case{-1, {1, 2}}, Case{-2147483647 - 1, {1, 2}}}) {
        SCOPED_TRACE(c.nIndex);
        EXPECT_EQ(p->GetFocus(c.nIndex), c.expected);
    }
    // The reference is the figure's own point.
    p->GetFocus(1).x = 30;
    EXPECT_EQ(p->m_pFocus[1].x, 30);

    // A count raised past the array reads the array's last point, never beyond it.
    p->m_nFocus = 10;
    EXPECT_EQ(&p->GetFocus(7), &p->m_pFocus[1]);
    // Index 5 is below the raised count of 10 but outside the two-point array, so the write is
    // dropped and the last point keeps (30, 4).
    p->SetFocusPoint(5, 9, 9);
    EXPECT_EQ(p->GetFocus(5), CPoint(30, 4));

    // No reachable point: a count of 0 (as the loader leaves it after a missing point), or no
    // array at all. The answer is the figure's own (0, 0), whatever the caller did to it.
    CFigure* pNone = new CFigure(2, "N", rc, 0);
    for (CFigure* q : {p, pNone}) {
        // Covers both ways of having no point: p still has its array but a count of 0, while pNone
        // has a count of 3 and no array.
        q->m_nFocus = q == p ? 0 : 3;
        CPoint& pt = q->GetFocus(0);
        EXPECT_EQ(pt, CPoint(0, 0));
        pt.x = 5;
        // The 5 written through pt must not survive, so the fallback point is reset on each call.
        // It is also the same object for any index, as the address check shows.
        EXPECT_EQ(q->GetFocus(1), CPoint(0, 0));
        EXPECT_EQ(&q->GetFocus(-1), &pt);
    }
}

TEST_F(CFigureTest, HeaderCopiesEveryField) {
    CFigureHeader a;
    a.m_rcFigure = CRect(1, 2, 3, 4);
    a.m_wType = 500;
    a.m_wParam = 0xFFFF;
    a.m_fLower = 35.0f;
    a.m_fUpper = 110.0f;
    a.m_sBlockName = "\xC4\xB8\xCF\xDF"; // GBK
    a.m_crColor = 0x123456;
    a.m_nFocus = 3;
    CFigureHeader b(a);
    CFigureHeader c;
    c = a;
    // Changing the source's name afterwards shows that the copy-constructed and the assigned
    // header each hold their own text.
    a.m_sBlockName = "changed";
    for (const CFigureHeader* p : {&b, &c}) {
        EXPECT_EQ(p->m_rcFigure, CRect(1, 2, 3, 4));
        EXPECT_EQ(p->m_wType, 500);
        EXPECT_EQ(p->m_wParam, 0xFFFF);
        EXPECT_EQ(p->m_fLower, 35.0f);
        EXPECT_EQ(p->m_fUpper, 110.0f);
        EXPECT_STREQ(p->m_sBlockName, "\xC4\xB8\xCF\xDF");
        EXPECT_EQ(p->m_crColor, 0x123456u);
        EXPECT_EQ(p->m_nFocus, 3);
    }
}

TEST_F(CFigureTest, FileNames) {
    CString sBefore = CFigure::GetFileName();
    EXPECT_STREQ(CFigure::GetDefFileName(), "Figure.TXT");
    CFigure::SetFileName("/data/\xCD\xBC\xB7\xFB.TXT");
    EXPECT_STREQ(CFigure::GetFileName(), "/data/\xCD\xBC\xB7\xFB.TXT");
    // The name is static and outlives the test, so the earlier one is put back for the tests that
    // follow.
    CFigure::SetFileName(sBefore);
}

TEST(RecordLengthTest, MeasuresCompleteRecordsOnly) {
    struct Case {
        const char* name;
        std::vector<LONG> words;
        int nLength;
    } cases[] = {
        {"line", {1, 0, 1, 0, 0, 5, 5, -9999}, 7},
        {"line cut short", {1, 0, 1, 0, 0, 5}, 0},
        {"rectangle", {2, 1, 0, 0, 4, 4}, 6},
        {"arc", {4, 0, 0, 0, 8, 8, 8, 4, 0, 4}, 10},
        {"polygon of two points", {5, 1, 2, 0, 0, 3, 3}, 7},
        {"polygon count beyond the stream", {5, 1, 2147483647, 0, 0}, 0},
        {"polygon with a negative count", {5, 1, -1}, 0},
        {"polygon without its count", {5, 1}, 0},
        {"colour-group separator", {7, -9999}, 1},
        {"end marker", {-9999}, 0},
        {"unknown opcode", {6, 0, 0}, 0},
    };
    // Lengths are in words. A polygon takes three words plus two for each point, so two points
    // give 3 + 2 * 2 = 7; a huge or negative count must give 0 rather than an index outside the
    // array.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDWordArray data;
        for (LONG w : c.words)
            data.Add(DWORD(w));
        EXPECT_EQ(pelmora::figure::RecordLength(data, 0), c.nLength);
    }
}

} // namespace
} // namespace pelmora::test
