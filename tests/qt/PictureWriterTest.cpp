/*
 * Turns a small drawing callback into PNG, SVG and PDF files and inspects the results: pixels for
 * PNG, text for SVG, leading bytes for PDF. The ending of the file name picks the format. The
 * remaining tests make writing fail and check the reason given and what is left on disk. Write
 * faults are armed through free functions, not on the writer, so a test that arms them has to
 * disarm them before the next write.
 */
#include "Support.h"

#include "platform/File.h"
#include "platform/String.h"
#include "platform/qt/PictureWriter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using pelmora::PictureWriter;
using pelmora::QtPainterTarget;

// Binary mode keeps the bytes unchanged, so sizes can be compared. A file that cannot be opened
// reads as an empty string, which then fails the caller's comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A red 2 by 2 square at (1, 1), a black label and a focus rectangle, on a green background.
void DrawSample(CDC& dc, QtPainterTarget&) {
    dc.FillSolidRect(1, 1, 2, 2, 0x0000FF);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(4, 0, pelmora::AfxUtf8("断路器"));
    const CRect rc(40, 2, 58, 18);
    dc.DrawFocusRect(&rc);
}

// The 60 by 20 size is in output pixels and does not grow with the scale. At scale 3 the focus
// rectangle starts at pixel 40 * 3 = 120, outside the picture.
PictureWriter Sample(int nScale) {
    PictureWriter writer(60, 20);
    writer.SetScale(nScale);
    writer.SetBackground(0x00FF00);
    return writer;
}

TEST(PictureWriterTest, PngHasTheSizeTheBackgroundAndTheScaledDrawing) {
    pelmora::test::TempDir dir;
    const std::string path = dir.File("sample.png");
    QString error;
    ASSERT_TRUE(Sample(3).Write(QString::fromStdString(path), DrawSample, &error))
        << error.toStdString();
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(60, 20));
    // The mask drops the alpha byte. QImage pixels are 0xRRGGBB while CDC colours are 0xBBGGRR, so
    // the red drawn as 0x0000FF reads back as 0xFF0000.
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x00FF00u) << "background";
    EXPECT_EQ(image.pixel(59, 19) & 0xFFFFFF, 0x00FF00u) << "background beyond the scaled area";
    // One logical unit is 3 pixels: the square covers pixels 3..8.
    EXPECT_EQ(image.pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
    // The square ends before logical 1 + 2 = 3, that is before pixel 9, so 8 is its last pixel and
    // 9 is background again.
    EXPECT_EQ(image.pixel(8, 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(9, 9) & 0xFFFFFF, 0x00FF00u);
}

TEST(PictureWriterTest, SvgAndPdfHoldTheDrawing) {
    pelmora::test::TempDir dir;
    QString error;
    ASSERT_TRUE(Sample(1).Write(QString::fromStdString(dir.File("sample.svg")), DrawSample, &error))
        << error.toStdString();
    const std::string svg = ReadFile(dir.File("sample.svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 60 20\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("断路器"), std::string::npos) << "the label as UTF-8 text";
    // The focus rectangle cannot invert pixels here: it is dotted, one pixel on, one off.
    EXPECT_NE(svg.find("stroke-dasharray=\"1,1\""), std::string::npos) << svg;

    // The upper-case ending checks that the format is chosen without regard to case.
    ASSERT_TRUE(Sample(1).Write(QString::fromStdString(dir.File("sample.PDF")), DrawSample, &error))
        << error.toStdString();
    EXPECT_EQ(ReadFile(dir.File("sample.PDF")).substr(0, 5), "%PDF-");
}

TEST(PictureWriterTest, FailuresSayWhy) {
    pelmora::test::TempDir dir;
    QString error;
    EXPECT_FALSE(
        Sample(1).Write(QString::fromStdString(dir.File("sample.bmp")), DrawSample, &error));
    EXPECT_TRUE(error.contains(".png, .svg or .pdf")) << error.toStdString();

    for (const char* name : {"no-such-dir/a.png", "no-such-dir/a.svg", "no-such-dir/a.pdf"}) {
        // Cleared so that a message from the previous format cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(Sample(1).Write(QString::fromStdString(dir.File(name)), DrawSample, &error));
        EXPECT_TRUE(error.startsWith("cannot write")) << error.toStdString();
    }
}

// A picture that cannot be written whole leaves the old file as it was and nothing beside it;
// one that is written holds every byte of the picture.
TEST(PictureWriterTest, AFailedWriteKeepsTheOldPicture) {
    struct Case {
        const char* name;
        // Which write fails, counted from 1; 0 lets them all through. nFailSync works the same way
        // for syncs.
        int nFailWrite;
        int nFailSync;
        const char* reason;
    };
    const Case cases[] = {
        {"disk full", 1, 0, "No space left on device"},
        {"the sync fails", 0, 1, "Input/output error"},
    };
    for (const char* format : {"png", "svg", "pdf"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + ", " + c.name);
            // A new directory for each case, so the entry count below sees only this case's files.
            pelmora::test::TempDir dir;
            const std::string path = dir.File(std::string("old.") + format);
            pelmora::test::WriteText(path, "the old picture");
            // Armed only once the old picture is in place, so the fault falls on the writer's own
            // output.
            pelmora::FileFailNthWrite(c.nFailWrite);
            pelmora::FileFailNthSync(c.nFailSync);
            QString error;
            EXPECT_FALSE(Sample(1).Write(QString::fromStdString(path), DrawSample, &error));
            // Disarmed before the checks and the successful write below. The expectation above is
            // not an ASSERT, which would return on failure and leave the faults armed.
            pelmora::FileFailNthWrite(0);
            pelmora::FileFailNthSync(0);
            EXPECT_TRUE(error.startsWith("cannot write") && error.contains(c.reason))
                << error.toStdString();
            EXPECT_EQ(ReadFile(path), "the old picture");
            // One entry means only the old picture; a leftover temporary file would make it two.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                    std::filesystem::directory_iterator()),
                      1);
        }
        pelmora::test::TempDir dir;
        const std::string path = dir.File(std::string("new.") + format);
        QByteArray bytes;
        ASSERT_TRUE(Sample(1).Encode(format, DrawSample, bytes));
        ASSERT_TRUE(Sample(1).Write(QString::fromStdString(path), DrawSample));
        EXPECT_EQ(ReadFile(path).size(), size_t(bytes.size()));
    }
}

TEST(PictureWriterTest, APictureOverAGigabyteIsRefusedWithoutDrawing) {
    pelmora::test::TempDir dir;
    const std::string path = dir.File("huge.png");
    bool bDrawn = false;
    QString error;
    // At 4 bytes a pixel, 20000 * 20000 is 1.6 billion bytes, more than the 1,073,741,824 of a
    // gigabyte.
    EXPECT_FALSE(PictureWriter(20000, 20000)
                     .Write(
                         QString::fromStdString(path),
                         [&](CDC&, QtPainterTarget&) { bDrawn = true; }, &error));
    EXPECT_FALSE(bDrawn);
    EXPECT_TRUE(error.contains("too large")) << error.toStdString();
    EXPECT_FALSE(std::ifstream(path).good());
}

} // namespace
