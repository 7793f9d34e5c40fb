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
        const std::string cmd =
            "localedef -i de_DE -f UTF-8 '" + m_dir.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
        setenv("LOCPATH", m_dir.Path().c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "the compiled locale does not load";
        char buf[16];
        std::snprintf(buf, sizeof buf, "%g", 13.8);
        ASSERT_STREQ(buf, "13,8") << "the process locale should write a comma";
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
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
