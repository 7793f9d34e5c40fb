// Pages: their names, the title block's date, and strokes that stay visible when a large
// picture is scaled down onto paper.
#include "Page.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace pelmora::diagram {
namespace {

TEST(PageTest, NamesGiveSizeAndOrientation) {
    struct Name {
        const char* text;
        QPageSize::PageSizeId size;
        bool bLandscape;
    };
    for (const Name& n :
         {Name{"A4", QPageSize::A4, false}, Name{"a3", QPageSize::A3, false},
          Name{"A2-landscape", QPageSize::A2, true}, Name{"A4-Portrait", QPageSize::A4, false}}) {
        const std::optional<PageSetup> setup = ParsePage(n.text);
        ASSERT_TRUE(setup) << n.text;
        EXPECT_EQ(setup->size, n.size) << n.text;
        EXPECT_EQ(setup->bLandscape, n.bLandscape) << n.text;
    }
    for (const char* bad : {"A5", "Letter", "A4-", "A4-sideways", "", "-landscape"})
        EXPECT_FALSE(ParsePage(bad)) << bad;
}

TEST(PageTest, TheDateComesFromSourceDateEpoch) {
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    EXPECT_EQ(TitleDate(), "2023-11-14");
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(TitleDate().size(), 10u);
}

// The rows of dark pixels that a horizontal line covers at column x.
int DarkRows(const QImage& image, int x) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += qGray(image.pixel(x, y)) < 128;
    return n;
}

// A 1-pixel line across a picture 4000 pixels wide, fitted to an A4 page: 0.05 mm at the
// picture's scale, drawn 0.13 mm wide; a 20-pixel line keeps its own width, 0.95 mm.
TEST(PageTest, ThinStrokesAreWidenedOnTheirPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("page.pdf");
    PageSetup setup;
    const PagePicture page{4000, 400, 1, QRect(), [](CDC& dc, QtPainterTarget&) {
                               CPen thin(PS_SOLID, 1, 0x000000), wide(PS_SOLID, 20, 0x000000);
                               CPen* pOld = dc.SelectObject(&thin);
                               dc.MoveTo(0, 100);
                               dc.LineTo(4000, 100);
                               dc.SelectObject(&wide);
                               dc.MoveTo(0, 300);
                               dc.LineTo(4000, 300);
                               dc.SelectObject(pOld);
                           }};
    QString why;
    ASSERT_TRUE(WritePdfPages(path, setup, {page}, &why)) << why.toStdString();
    // At 1200 dots per inch 0.13 mm is 6.1 pixels and 0.95 mm 45.
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm", {"-r", "1200", "-gray", "-x", "4000", "-y", "0", "-W", "20", "-H",
                                "14000", "-singlefile", path, dir.filePath("page")});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000) && pdftoppm.exitCode() == 0);
    const QImage image(dir.filePath("page.pgm"));
    ASSERT_FALSE(image.isNull());
    const int nDark = DarkRows(image, 10);
    EXPECT_GE(nDark, 6 + 44);
    EXPECT_LE(nDark, 7 + 46);
}

} // namespace
} // namespace pelmora::diagram
