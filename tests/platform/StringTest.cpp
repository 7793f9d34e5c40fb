#include "platform/String.h"

#include <gtest/gtest.h>

TEST(CStringTest, Placeholder) { EXPECT_EQ(CString("a").GetLength(), 1); }
