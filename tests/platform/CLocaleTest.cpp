#include "platform/CLocale.h"
#include "Support.h"
#include "platform/String.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Runs the test in a locale whose decimal separator is a comma, as a host that adopts the
// user's locale may. The locale is compiled into a scratch directory, so the machine needs
// only the locale sources.
class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = pelmora::test::EnterCommaLocale(m_dir); !why.empty())
            GTEST_SKIP() << why;
    }
    void TearDown() override { pelmora::test::LeaveCommaLocale(); }
    pelmora::test::TempDir m_dir;
};

TEST_F(CommaLocaleTest, FormatWritesADecimalPoint) {
    CString s;
    s.Format("%gkV", double(13.8f));
    EXPECT_STREQ(s, "13.8kV");
    s.Format("%2.1f", 0.45);
    EXPECT_STREQ(s, "0.5");
}

TEST_F(CommaLocaleTest, NumbersAreReadWithADecimalPoint) {
    EXPECT_EQ(pelmora::AfxAtof(" 0.7kV"), 0.7);
    EXPECT_EQ(pelmora::AfxStrtof("1.5"), 1.5f);
    EXPECT_EQ(pelmora::AfxAtof("0,7"), 0.0) << "a comma ends the number";
    EXPECT_EQ(pelmora::AfxAtof("kV"), 0.0);
    EXPECT_EQ(pelmora::AfxAtof(nullptr), 0.0);
}

} // namespace
