#include "symbols/Figure.h"

#include "FigureSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pelmora::test {
namespace {

class FigureLookupTest : public FigureRegistryTest {
protected:
    static CFigure* Make(WORD w, float fLower = 0.0f, float fUpper = 0.0f) {
        CRect rc;
        CFigure* p = new CFigure(w, "", rc, 0);
        p->m_fLower = fLower;
        p->m_fUpper = fUpper;
        return p;
    }
};

TEST_F(FigureLookupTest, PlantTypesMapOntoTypeCodes) {
    // Codes 8 and 7 are registered too: a plant type must not reach them by the wrong rule.
    for (WORD w : {1, 7, 8, 40, 61, 63, 64, 65, 552, 500, 0xFFFF})
        Make(w);
    struct Case {
        WORD wPlantType;
        int nCode; // -1: nothing found
    };
    const Case cases[] = {
        {0, 1},  {1, -1},  {6, 7},   {7, -1}, // 7 searches by voltage
        {8, 61}, {10, 63}, {11, 40}, {12, 65}, {499, 552}, {500, 500}, {501, -1}, {0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wPlantType);
        CFigure* p = CFigure::FindFigure(c.wPlantType, 10.0f);
        if (c.nCode < 0) {
            EXPECT_EQ(p, nullptr);
        } else {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->m_wType, c.nCode);
        }
    }
}

TEST_F(FigureLookupTest, PlantTypeSevenFindsTheRangeHoldingTheVoltageStrictly) {
    EXPECT_EQ(CFigure::FindFigure(7, 10.0f), nullptr); // empty registry
    CFigure* pLow = Make(100, 0.0f, 110.0f);
    CFigure* pHigh = Make(101, 110.0f, 220.0f);
    Make(102); // bounds 0, 0: never passes
    // Plant type 6 looks code 7 up directly, whatever the voltage.
    CFigure* pSeven = Make(7, 500.0f, 1000.0f);
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    struct Case {
        float fVoltage;
        CFigure* pExpected;
    };
    const Case cases[] = {
        {110.0f, nullptr}, {110.5f, pHigh},    {0.0f, nullptr},
        {50.0f, pLow},     {220.0f, nullptr},  {-1.0f, nullptr},
        {fNaN, nullptr},   {750.0f, pSeven},   {fInf, nullptr},
        {-fInf, nullptr},  {1000.0f, nullptr}, {std::nextafter(110.0f, 0.0f), pLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fVoltage);
        EXPECT_EQ(CFigure::FindFigure(7, c.fVoltage), c.pExpected);
    }
    EXPECT_EQ(CFigure::FindFigure(6, 50.0f), pSeven);
}

TEST_F(FigureLookupTest, OverlappingRangesGiveTheFirstInTheRegistrysOrder) {
    // Registered in descending order, so the map's walk and the order of registration differ.
    for (WORD w = 230; w > 200; --w)
        Make(w, 100.0f, 300.0f);
    Make(300, 400.0f, 500.0f);
    CFigure* pFirst = nullptr;
    for (CFigure* p : Registry::InWalkOrder())
        if (p->m_fUpper > 200.0f && p->m_fLower < 200.0f) {
            pFirst = p;
            break;
        }
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(CFigure::FindFigure(7, 200.0f), pFirst);
}

TEST_F(FigureLookupTest, DefaultPlantTypesAndTheirFigures) {
    struct Case {
        int bFlag;
        float fVoltage;
        WORD wPlantType;
    };
    const Case cases[] = {
        {1, 0.0f, 1},
        {-1, 1000.0f, 1},
        {0, 500.0f, 35},
        {0, 1000.0f, 35},
        {0, 499.9f, 34},
        {0, 220.0f, 34},
        {0, 219.9f, 33},
        {0, 0.0f, 33},
        {0, -500.0f, 33},
        {0, std::numeric_limits<float>::quiet_NaN(), 33},
        {0, std::numeric_limits<float>::infinity(), 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bFlag << " " << c.fVoltage);
        EXPECT_EQ(CFigure::GetDefPlantType(c.bFlag, c.fVoltage), c.wPlantType);
    }

    EXPECT_EQ(CFigure::GetDefaultFigure(0, 330.0f), nullptr);
    CFigure* p2 = Make(2);
    CFigure* p86 = Make(86);
    CFigure* p87 = Make(87);
    CFigure* p88 = Make(88);
    EXPECT_EQ(CFigure::GetDefaultFigure(1, 330.0f), p2);
    EXPECT_EQ(CFigure::GetDefaultFigure(0, 110.0f), p86);
    EXPECT_EQ(CFigure::GetDefaultFigure(0, 330.0f), p87);
    EXPECT_EQ(CFigure::GetDefaultFigure(0, 750.0f), p88);
}

// The first figure holding the voltage in the map's walk, found by walking it.
CFigure* FirstHolding(float fVoltage) {
    for (CFigure* p : Registry::InWalkOrder())
        if (p && p->m_fUpper > fVoltage && p->m_fLower < fVoltage)
            return p;
    return nullptr;
}

TEST_F(FigureLookupTest, TheSearchByVoltageFollowsEveryChangeToTheRegistry) {
    CFigure* p10 = Make(10, 100.0f, 200.0f);
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), p10);
    // A range changed in place is read as it is now.
    p10->m_fUpper = 120.0f;
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), nullptr);
    // A figure that takes over a code is found in its place.
    CFigure* pNew = Make(10, 140.0f, 160.0f);
    delete p10;
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), pNew);
    // A value written straight into the map, by SetAt or through operator[], is seen.
    CFigure* pOther = Make(11, 145.0f, 155.0f);
    pNew->m_fUpper = 145.0f;
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), pOther);
    Registry::Map().SetAt(11, pNew);
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), nullptr);
    Registry::Map()[11] = pOther;
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), pOther);
    Registry::Map().SetAt(11, nullptr);
    delete pOther;
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), nullptr);
    // A key removed from the map takes its figure out of the search.
    CFigure* pRemoved = Make(12, 145.0f, 155.0f);
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), pRemoved);
    Registry::Map().RemoveKey(12);
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), nullptr);
    delete pRemoved;
    pNew->m_fUpper = 160.0f;
    // Growth rebuilds the table and changes the walk; the search keeps to the walk.
    for (WORD w = 1000; w < 1400; w += 3)
        Make(w, float(w % 7) * 30.0f, float(w % 7) * 30.0f + 45.0f);
    for (float v : {10.0f, 40.0f, 75.0f, 150.0f, 170.0f, 500.0f})
        EXPECT_EQ(CFigure::FindFigure(7, v), FirstHolding(v)) << v;
    CFigure::RemoveAllFigures();
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), nullptr);
    Make(20, 140.0f, 160.0f);
    EXPECT_EQ(CFigure::FindFigure(7, 150.0f), Registry::At(20));
}

} // namespace
} // namespace pelmora::test
