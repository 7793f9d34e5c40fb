/*
 * Converts text between UTF-8 and GBK and compares the result with literal bytes. The strict
 * functions return an optional that is empty if any part of the input has no conversion, while the
 * lossy one puts U+FFFD in place of bad bytes and keeps the rest. Tables of named cases drive the
 * good and bad inputs, and a generated text covers length.
 */
#include "platform/Gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pelmora::GbkToUtf8;
using pelmora::GbkToUtf8Lossy;
using pelmora::Utf8ToGbk;

const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

TEST(GbkTest, ChineseTextRoundTrips) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string gbk;
    };
    // The last two rows have trail bytes 0x40 and 0x61, which are '@' and 'a' when read alone, so
    // a pair must be taken as a unit.
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII only", "10kV DC", "10kV DC"},
        {"two characters", "电压", "\xB5\xE7\xD1\xB9"},
        {"mixed with ASCII and punctuation", "电压 (10kV)：", "\xB5\xE7\xD1\xB9 (10kV)\xA3\xBA"},
        {"character outside GB2312", "丂", "\x81\x40"},
        {"trail byte in the ASCII letter range", "乤", "\x81\x61"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gbk = Utf8ToGbk(c.utf8);
        ASSERT_TRUE(gbk.has_value());
        EXPECT_EQ(*gbk, c.gbk);
        auto utf8 = GbkToUtf8(c.gbk);
        ASSERT_TRUE(utf8.has_value());
        EXPECT_EQ(*utf8, c.utf8);
        EXPECT_EQ(GbkToUtf8Lossy(c.gbk), c.utf8);
    }
}

TEST(GbkTest, LongTextConvertsWhole) {
    // Longer than the converter's working buffer, in both directions.
    std::string utf8;
    std::string gbk;
    // A round adds 7 bytes of UTF-8 and 5 of GBK. Both are odd, so characters start at even and
    // odd offsets and a cut at a fixed even size can fall inside one.
    for (int i = 0; i < 3000; ++i) {
        utf8 += "电压";
        gbk += "\xB5\xE7\xD1\xB9";
        utf8 += char('0' + i % 10);
        gbk += char('0' + i % 10);
    }
    EXPECT_EQ(Utf8ToGbk(utf8).value_or(""), gbk);
    EXPECT_EQ(GbkToUtf8(gbk).value_or(""), utf8);
    EXPECT_EQ(GbkToUtf8Lossy(gbk), utf8);
}

TEST(GbkTest, BadGbkIsRefusedExactlyAndReplacedForDisplay) {
    struct Case {
        const char* name;
        std::string gbk;
        std::string lossy;
    };
    // In the third row only the lead byte 0x81 is replaced; 0x20 can't be a trail byte and
    // survives as a space.
    const Case cases[] = {
        {"invalid byte",
         "a\xFF"
         "b",
         "a" + kReplacement + "b"},
        {"invalid byte between characters", "\xB5\xE7\xFF\xD1\xB9", "电" + kReplacement + "压"},
        {"lead byte with a trail out of range", "\x81\x20z", kReplacement + " z"},
        {"lead byte cut off at the end", "\xB5\xE7\xD1", "电" + kReplacement},
        {"lone lead byte", "\xB5", kReplacement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GbkToUtf8(c.gbk), std::nullopt);
        EXPECT_EQ(GbkToUtf8Lossy(c.gbk), c.lossy);
    }
}

TEST(GbkTest, BadUtf8IsRefused) {
    struct Case {
        const char* name;
        std::string utf8;
    };
    const Case cases[] = {
        {"invalid byte", "a\xFF"},
        {"sequence cut off at the end", "电\xE5\x8E"},
        {"lone continuation byte", "\x80"},
        {"character that GBK lacks", "\xF0\x9F\x98\x80"}, // U+1F600
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToGbk(c.utf8), std::nullopt);
    }
}

} // namespace
