// The viewer as a host: it opens the example, recolours through the library's dialog and
// repaints, saves the colours to the file it opened and exports what it shows. The library's
// dialogs are driven by the scripted backend.
#include "ScrollBars.h"
#include "ViewerWindow.h"

#include <pelmora/Testing.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

const std::string kExamples = PELMORA_SOURCE_DIR "/examples/";

class ViewerTest : public testing::Test {
protected:
    void SetUp() override {
        m_ui.SetFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        m_dir = std::filesystem::temp_directory_path() /
                ("pelmora-viewer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        for (const char* name : {"substation.dia", "Figure.TXT", "Pelmora.Fig"})
            std::filesystem::copy_file(kExamples + name, m_dir / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    QString Path(const char* name) const { return QString::fromStdString((m_dir / name).string()); }

    // The exported picture's pixel, as a COLORREF.
    COLORREF Pixel(ViewerWindow& w, int x, int y) {
        EXPECT_TRUE(w.Export(Path("view.png")));
        const QRgb rgb = QImage(Path("view.png")).pixel(x, y);
        return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
    }

    // The DC colour recoloured in the library's dialog, not yet saved.
    void RecolourDC(ViewerWindow& w, COLORREF cr) {
        m_ui.RunDialog(281, [cr](CDialog& dlg) {
            pelmora::DialogDriver drv(dlg);
            drv.ChooseColor(1027, cr);
            drv.Click(IDOK);
        });
        w.EditVoltageColors();
    }
    COLORREF SavedDC() {
        CVoltDoc saved;
        EXPECT_TRUE(saved.OnOpenDocument(Path("Pelmora.Fig").toLocal8Bit().constData()));
        return saved.GetDCColor();
    }

    pelmora::ScriptedBackend m_ui;
    std::filesystem::path m_dir;
};

const UINT kAsk = MB_YESNOCANCEL | MB_ICONQUESTION;

// The DC line under the smoothing reactor, at canvas (1240, 515) below the title band.
constexpr int kDcX = 1240, kDcY = 44 + 515;

TEST_F(ViewerTest, RecolouringInTheDialogRepaintsAndSavesToTheOpenedFile) {
    ViewerWindow w;
    ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
    EXPECT_EQ(Pixel(w, kDcX, kDcY), COLORREF(0xF0B000)); // the table's DC colour

    m_ui.RunDialog(281, [](CDialog& dlg) {
        pelmora::DialogDriver drv(dlg);
        drv.ChooseColor(1027, RGB(255, 0, 0)); // the DC colour picker
        drv.Click(IDOK);                       // Close
    });
    w.EditVoltageColors();
    EXPECT_EQ(m_ui.PendingSteps(), 0);
    EXPECT_EQ(Pixel(w, kDcX, kDcY), RGB(255, 0, 0));

    w.SaveColors();
    CVoltDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(Path("Pelmora.Fig").toLocal8Bit().constData()));
    EXPECT_EQ(saved.GetDCColor(), RGB(255, 0, 0));
}

TEST_F(ViewerTest, ADialogClosedWithoutChangeLeavesThePicture) {
    ViewerWindow w;
    ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
    m_ui.RunDialog(281, [](CDialog& dlg) { pelmora::DialogDriver(dlg).Click(IDOK); });
    w.EditVoltageColors();
    EXPECT_EQ(Pixel(w, kDcX, kDcY), COLORREF(0xF0B000));
}

// The title marks colours not yet saved; closing then asks, and each answer does what it says.
TEST_F(ViewerTest, ClosingWithUnsavedColoursAsks) {
    struct Case {
        const char* name;
        int nAnswer;
        bool bClosed;
        COLORREF crSaved;
    };
    for (const Case c :
         {Case{"save", IDYES, true, RGB(255, 0, 0)}, Case{"discard", IDNO, true, 0xF0B000},
          Case{"cancel", IDCANCEL, false, 0xF0B000}}) {
        SCOPED_TRACE(c.name);
        SetUp(); // the example's table again
        ViewerWindow w;
        w.show();
        ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
        EXPECT_FALSE(w.isWindowModified());
        RecolourDC(w, RGB(255, 0, 0));
        EXPECT_TRUE(w.isWindowModified());
        m_ui.AnswerMessageBox(c.nAnswer, std::nullopt, kAsk);
        EXPECT_EQ(w.close(), c.bClosed);
        EXPECT_EQ(m_ui.PendingSteps(), 0);
        EXPECT_NE(m_ui.MessageBoxes().back().text.find("Pelmora.Fig”中的电压颜色已修改"),
                  std::string::npos);
        EXPECT_EQ(SavedDC(), c.crSaved);
        EXPECT_EQ(w.isWindowModified(), c.nAnswer != IDYES); // discarded only as the window goes
    }
}

// Saved colours close without a question; opening another diagram over unsaved ones asks, and
// Cancel keeps what is shown.
TEST_F(ViewerTest, SavedColoursCloseWithoutAQuestion) {
    ViewerWindow w;
    w.show();
    ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
    RecolourDC(w, RGB(255, 0, 0));
    m_ui.AnswerMessageBox(IDCANCEL, std::nullopt, kAsk);
    EXPECT_FALSE(w.OpenDiagram(Path("substation.dia")));
    EXPECT_EQ(Pixel(w, kDcX, kDcY), RGB(255, 0, 0));
    w.SaveColors();
    EXPECT_FALSE(w.isWindowModified());
    EXPECT_TRUE(w.close());
    EXPECT_EQ(SavedDC(), RGB(255, 0, 0));
}

// A colour file cut short is reported once, in the library's words.
TEST_F(ViewerTest, ADamagedColourFileGivesOneBox) {
    std::filesystem::resize_file(m_dir / "Pelmora.Fig", 20);
    ViewerWindow w;
    m_ui.AnswerMessageBox(IDOK);
    EXPECT_FALSE(w.OpenDiagram(Path("substation.dia")));
    EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);
}

// Fitted, the diagram follows the window's size; once zoomed it keeps its zoom.
TEST_F(ViewerTest, AFittedDiagramFollowsTheWindow) {
    ViewerWindow w;
    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
    auto* pView = static_cast<DiagramView*>(w.centralWidget());
    const double fitted = pView->Zoom();
    w.resize(400, 300);
    QApplication::processEvents();
    EXPECT_TRUE(pView->IsFitted());
    EXPECT_LT(pView->Zoom(), fitted * 0.7);
    pView->ZoomIn();
    const double zoomed = pView->Zoom();
    w.resize(800, 600);
    QApplication::processEvents();
    EXPECT_FALSE(pView->IsFitted());
    EXPECT_EQ(pView->Zoom(), zoomed);
}

// The picture read back as pixels: a PNG as it is, an SVG drawn at its view box, a PDF turned
// into pixels at 96 dots per inch by poppler's pdftoppm.
QImage ReadBack(const QString& path) {
    if (path.endsWith(".svg")) {
        QSvgRenderer svg(path);
        QImage image(svg.viewBox().size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        svg.render(&painter);
        return image;
    }
    if (path.endsWith(".pdf")) {
        QProcess pdftoppm;
        pdftoppm.start("pdftoppm", {"-r", "96", "-png", "-singlefile", path, path});
        if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
            return QImage();
        return QImage(path + ".png").convertToFormat(QImage::Format_RGB32);
    }
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Pixels whose red, green and blue are not all the same.
int Coloured(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
        }
    return n;
}

// The print-style export has no colour in any format and is the picture that
// `pelmora diagram --style print` draws from the same files; the colour export keeps colour.
TEST_F(ViewerTest, ThePrintExportIsBlackOnWhiteAsTheToolDrawsIt) {
    ViewerWindow w;
    ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
    for (const char* suffix : {"png", "svg", "pdf"}) {
        SCOPED_TRACE(suffix);
        const QString exported = Path("viewer.") + suffix, drawn = Path("tool.") + suffix;
        ASSERT_TRUE(w.Export(exported, pelmora::diagram::Style::Print));
        QProcess tool;
        tool.start(PELMORA_TOOL,
                   {"diagram", Path("substation.dia"), "--style", "print", "-o", drawn});
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        const QImage picture = ReadBack(exported);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(Coloured(picture), 0);
        EXPECT_EQ(picture, ReadBack(drawn));
    }
    ASSERT_TRUE(w.Export(Path("colour.png")));
    EXPECT_GT(Coloured(QImage(Path("colour.png"))), 1000);
}

// Zoomed beyond the window the diagram has scroll bars, which move it; at fit it has none.
TEST_F(ViewerTest, ScrollBarsShowTheZoomedDiagram) {
    ViewerWindow w;
    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
    viewertest::ExpectScrollBarsFollowTheView(*static_cast<DiagramView*>(w.centralWidget()));
}

// While the summary box of a reload is up, the diagram stays painted behind it.
TEST_F(ViewerTest, TheDiagramStaysBehindTheReloadBox) {
    ViewerWindow w;
    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
    const QImage shown = w.centralWidget()->grab().toImage();
    bool bSame = false;
    m_ui.AnswerMessageBox(IDOK, std::nullopt, std::nullopt,
                          [&] { bSame = w.centralWidget()->grab().toImage() == shown; });
    w.ReloadSymbols();
    EXPECT_EQ(m_ui.PendingSteps(), 0);
    EXPECT_TRUE(bSame);
}

// Reloading shows the loader's summary box and draws the same picture again.
TEST_F(ViewerTest, ReloadingTheSymbolsShowsTheSummary) {
    ViewerWindow w;
    ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
    m_ui.AnswerMessageBox(IDOK);
    w.ReloadSymbols();
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(Pixel(w, kDcX, kDcY), COLORREF(0xF0B000));
}

// A damaged diagram is reported with its line, and what was shown stays.
TEST_F(ViewerTest, ADamagedDiagramIsReportedWithItsLine) {
    ViewerWindow w;
    ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
    { std::ofstream(m_dir / "bad.dia") << "size 10 10\n\nwire A B\n"; }
    m_ui.AnswerMessageBox(IDOK);
    EXPECT_FALSE(w.OpenDiagram(Path("bad.dia")));
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_NE(m_ui.MessageBoxes()[0].text.find("bad.dia:3: unknown statement 'wire'"),
              std::string::npos)
        << m_ui.MessageBoxes()[0].text;
    EXPECT_EQ(m_ui.MessageBoxes()[0].nType, UINT(MB_OK | MB_ICONERROR));
    EXPECT_EQ(Pixel(w, kDcX, kDcY), COLORREF(0xF0B000));
}

// Symbols that cannot be loaded take the shown diagram with them: nothing dangles.
TEST_F(ViewerTest, MissingSymbolsLeaveTheWindowEmpty) {
    ViewerWindow w;
    ASSERT_TRUE(w.OpenDiagram(Path("substation.dia")));
    std::filesystem::remove(m_dir / "Figure.TXT");
    m_ui.AnswerMessageBox(IDOK); // the loader's box, and no second one for the same failure
    w.ReloadSymbols();
    EXPECT_EQ(m_ui.PendingSteps(), 0);
    EXPECT_FALSE(w.Export(Path("empty.png")));
    w.repaint();
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The recent-file list and Qt's own settings go to test locations, under the private HOME
    // that the test runs with, never to the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
