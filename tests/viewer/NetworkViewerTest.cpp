// The viewer on power-flow cases, offscreen, driven by real mouse and key events: hovering a
// bus describes it, the find bar brings a bus to the middle, fit shows the whole network; the
// library's questions and dialogs are answered by the scripted backend.
// The test runs from a prefix laid out as the package installs, so that both windows' choice of
// the installed symbol library is seen too.
#include "NetworkWindow.h"
#include "ScrollBars.h"
#include "ViewerWindow.h"

#include <pelmora/Testing.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using pelmora::network::Case;

const std::string kExamples = PELMORA_SOURCE_DIR "/examples/";
const std::string kCases = PELMORA_CASES_DIR "/";

class NetworkViewerTest : public testing::Test {
protected:
    void SetUp() override {
        m_ui.SetFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        m_dir = std::filesystem::temp_directory_path() /
                ("pelmora-network-viewer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        for (const char* name : {"case118.m", "Figure.TXT", "Transmission.Fig"})
            std::filesystem::copy_file(kExamples + name, m_dir / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    QString Path(const std::string& name) const {
        return QString::fromStdString((m_dir / name).string());
    }

    // A window with case118 shown at a known size, every level covered by the table.
    void Open(NetworkWindow& w) {
        w.resize(1000, 700);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(w.OpenCase(Path("case118.m"), Path("Transmission.Fig")));
        ASSERT_TRUE(w.View()->Scene());
    }

    // Moves the mouse, as the window system does, to a point of the view.
    static void MoveTo(NetworkWindow& w, QPointF inView) {
        const QPoint at = w.View()->mapTo(&w, inView.toPoint());
        QTest::mouseMove(w.windowHandle(), at);
    }

    QString Status(NetworkWindow& w) { return w.statusBar()->currentMessage(); }

    pelmora::ScriptedBackend m_ui;
    std::filesystem::path m_dir;
};

TEST_F(NetworkViewerTest, HoveringABusDescribesItAndLeavingItClearsTheText) {
    NetworkWindow w;
    Open(w);
    NetworkView& view = *w.View();
    const size_t iBus = 4; // bus 5, Olive V2
    view.ShowBus(iBus);
    MoveTo(w, view.ToWidget(view.Scene()->BusPoint(iBus)) + QPointF(12, 0));
    ASSERT_EQ(view.HoveredBus(), std::optional<size_t>(iBus));
    const QString text = Status(w);
    EXPECT_TRUE(text.startsWith(QStringLiteral("母线 5  Olive V2  138 kV"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("变压器至 8（345 kV）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("并联电抗器 40 MVAr"))) << text.toStdString();

    // Well away from every bar: the text goes.
    MoveTo(w, view.ToWidget(view.Scene()->BusPoint(iBus)) + QPointF(0, 25));
    EXPECT_EQ(view.HoveredBus(), std::nullopt);
    EXPECT_TRUE(Status(w).isEmpty()) << Status(w).toStdString();
}

// The find bar: Ctrl+F, a name, Enter; the bus comes to the middle and is marked. A text that
// names no bus leaves the view and says so.
TEST_F(NetworkViewerTest, TheFindBarBringsTheBusToTheMiddle) {
    NetworkWindow w;
    Open(w);
    NetworkView& view = *w.View();
    view.setFocus();
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w.FindEdit()->hasFocus());
    QTest::keyClicks(w.FindEdit(), "olive v1");
    QTest::keyClick(w.FindEdit(), Qt::Key_Return);
    ASSERT_EQ(view.MarkedBus(), std::optional<size_t>(7)); // bus 8
    const QPointF at = view.ToWidget(view.Scene()->BusPoint(7));
    EXPECT_NEAR(at.x(), view.width() / 2.0, 1.0);
    EXPECT_NEAR(at.y(), view.height() / 2.0, 1.0);
    EXPECT_GE(view.Zoom(), 1.0);
    EXPECT_TRUE(Status(w).startsWith(QStringLiteral("母线 8  Olive V1  345 kV")))
        << Status(w).toStdString();

    w.FindEdit()->clear();
    QTest::keyClicks(w.FindEdit(), "nowhere");
    QTest::keyClick(w.FindEdit(), Qt::Key_Return);
    EXPECT_EQ(view.MarkedBus(), std::optional<size_t>(7));
    EXPECT_EQ(view.ToWidget(view.Scene()->BusPoint(7)), at);
    EXPECT_EQ(Status(w), QStringLiteral("找不到母线“nowhere”"));
}

// A number first, then the whole name, a beginning, a part; blanks and case aside.
TEST(NetworkFind, ANumberOrANameFindsTheBus) {
    std::string error;
    const std::optional<Case> c = pelmora::network::ReadCaseFile(kExamples + "case118.m", error);
    ASSERT_TRUE(c) << error;
    struct Row {
        const char* text;
        std::optional<size_t> iBus;
    };
    for (const Row& r :
         {Row{"5", 4}, Row{" 118 ", 117}, Row{"olive  V1", 7}, Row{"OLIVE", 4}, Row{"V1", 7},
          Row{"9999", std::nullopt}, Row{"nowhere", std::nullopt}, Row{"  ", std::nullopt}}) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(NetworkView::FindBus(*c, QString::fromUtf8(r.text)), r.iBus);
    }
}

// Keys zoom, the mouse drags, and fit (0, or Ctrl+0 from the window) shows the whole network
// in the middle of the view; a view at fit fits again when the window changes its size.
TEST_F(NetworkViewerTest, ZoomDragAndFit) {
    NetworkWindow w;
    Open(w);
    NetworkView& view = *w.View();
    auto whole = [&] {
        const QPointF a = view.ToWidget(CPoint(0, 0));
        const QPointF b = view.ToWidget(CPoint(view.Scene()->Width(), view.Scene()->Height()));
        return QRectF(a, b);
    };
    const QRectF fit = whole();
    EXPECT_TRUE(QRectF(view.rect()).contains(fit));
    // One side fills the view but for its margins.
    EXPECT_TRUE(std::abs(fit.width() - (view.width() - 32)) < 1 ||
                std::abs(fit.height() - (view.height() - 32)) < 1);
    const double zoom = view.Zoom();

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view.Zoom(), zoom * 1.25);
    const QPointF before = view.ToWidget(CPoint(100, 100));
    const QPoint from = view.mapTo(&w, QPoint(300, 300)), to = view.mapTo(&w, QPoint(340, 280));
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w.windowHandle(), to);
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, to);
    EXPECT_EQ(view.ToWidget(CPoint(100, 100)), before + QPointF(40, -20));

    QTest::keyClick(&view, Qt::Key_0);
    EXPECT_EQ(whole(), fit);
    // At fit, a new size fits again; zoomed, Ctrl+0 from the window fits.
    w.resize(700, 900);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QRectF(view.rect()).contains(whole()));
    EXPECT_LT(view.Zoom(), zoom);
    const double narrow = view.Zoom();
    QTest::keyClick(&view, Qt::Key_Minus);
    QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view.Zoom(), narrow);
}

// Zoomed beyond the window the network has scroll bars, which move it; at fit it has none.
TEST_F(NetworkViewerTest, ScrollBarsShowTheZoomedNetwork) {
    NetworkWindow w;
    Open(w);
    viewertest::ExpectScrollBarsFollowTheView(*w.View());
}

// With no colour file beside the case, each level is asked about once, highest first, however
// many buses it has; recolouring in the dialog repaints without asking again, and the changed
// table is not dropped without a question.
TEST_F(NetworkViewerTest, EachMissingLevelIsAskedOnceAndTheDialogRecolours) {
    std::filesystem::remove(m_dir / "Transmission.Fig");
    for (const char* kv : {"345.0", "161.0", "138.0"})
        m_ui.AnswerMessageBox(IDNO, "电压等级 (" + std::string(kv) + "kV) 不存在，您想输入它吗？",
                              MB_YESNO | MB_ICONQUESTION);
    NetworkWindow w;
    w.resize(1000, 700);
    w.show();
    ASSERT_TRUE(w.OpenCase(Path("case118.m")));
    EXPECT_EQ(m_ui.PendingSteps(), 0);
    EXPECT_EQ(w.MissingVoltages(), (std::vector<float>{345, 161, 138}));
    EXPECT_TRUE(Status(w).contains(QStringLiteral("各电压等级均为默认颜色")));

    NetworkView& view = *w.View();
    view.ShowBus(4);
    const QPoint middle(view.width() / 2, view.height() / 2);
    EXPECT_EQ(view.grab().toImage().pixel(middle), qRgb(0xC0, 0xC0, 0xC0)); // the default colour
    m_ui.RunDialog(281, [](CDialog& dlg) {
        pelmora::DialogDriver drv(dlg);
        drv.ChooseColor(1028, RGB(0, 160, 0)); // the default colour picker
        drv.Click(IDOK);
    });
    w.EditVoltageColors(); // no question comes: the scripted backend would fail on one
    EXPECT_EQ(m_ui.PendingSteps(), 0);
    EXPECT_EQ(view.grab().toImage().pixel(middle), qRgb(0, 160, 0));
    EXPECT_TRUE(w.isWindowModified());

    // Colours never saved are named by the file they would be saved as.
    m_ui.AnswerMessageBox(IDCANCEL, "“Pelmora.Fig”中的电压颜色已修改。\n是否保存更改？",
                          MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_FALSE(w.close());
    m_ui.AnswerMessageBox(IDNO, std::nullopt, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Pelmora.Fig"));
}

// The document's countdown holds across levels: case300 lacks eight of the table's levels, and
// the five highest are asked about.
TEST_F(NetworkViewerTest, TheCountdownLimitsTheQuestionsToFive) {
    if (!std::filesystem::exists(kCases + "case300.m"))
        GTEST_SKIP() << "no case300.m beside the repository";
    for (const char* kv : {"86.0", "66.0", "27.0", "20.0", "16.5"})
        m_ui.AnswerMessageBox(IDNO, "电压等级 (" + std::string(kv) + "kV) 不存在，您想输入它吗？");
    NetworkWindow w;
    ASSERT_TRUE(w.OpenCase(QString::fromStdString(kCases + "case300.m"), Path("Transmission.Fig"),
                           Path("Figure.TXT")));
    EXPECT_EQ(m_ui.PendingSteps(), 0);
    EXPECT_EQ(w.MissingVoltages().size(), 8u);
}

// A case alone in its folder is drawn with the symbol library installed with the viewer, the
// same picture as with that file beside it, and the status bar names the file taken.
TEST_F(NetworkViewerTest, ACaseAloneIsDrawnWithTheInstalledSymbols) {
    QImage besidePicture;
    {
        NetworkWindow w;
        Open(w);
        besidePicture = w.View()->grab().toImage();
        EXPECT_FALSE(Status(w).contains(QStringLiteral("安装的图符库"))) << Status(w).toStdString();
    }
    const std::filesystem::path alone = m_dir / "alone";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(kExamples + "case118.m", alone / "case118.m");
    NetworkWindow w;
    w.resize(1000, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.OpenCase(QString::fromStdString((alone / "case118.m").string()),
                           Path("Transmission.Fig")));
    const QString installed =
        QString::fromStdString(std::filesystem::canonical(PELMORA_INSTALLED_FIGURES).string());
    EXPECT_EQ(Status(w),
              QStringLiteral("案例旁没有图符文件（Figure.TXT）：使用安装的图符库 ") + installed);
    EXPECT_EQ(w.View()->grab().toImage(), besidePicture);
    EXPECT_FALSE(std::filesystem::exists(alone / "Figure.TXT"));
}

// The diagram window chooses the same way: the example names Figure.TXT, which is not beside
// it, so the installed library draws it, the same picture as the file beside it draws.
TEST_F(NetworkViewerTest, ADiagramAloneIsDrawnWithTheInstalledSymbols) {
    const std::filesystem::path alone = m_dir / "diagram";
    std::filesystem::create_directories(alone);
    for (const char* name : {"substation.dia", "Pelmora.Fig"})
        std::filesystem::copy_file(kExamples + name, alone / name);
    const QString dia = QString::fromStdString((alone / "substation.dia").string());
    QImage besidePicture;
    {
        ViewerWindow w;
        ASSERT_TRUE(w.OpenDiagram(dia, {}, Path("Figure.TXT")));
        ASSERT_TRUE(w.Export(Path("beside.png")));
    }
    ViewerWindow w;
    ASSERT_TRUE(w.OpenDiagram(dia));
    const QString installed =
        QString::fromStdString(std::filesystem::canonical(PELMORA_INSTALLED_FIGURES).string());
    EXPECT_EQ(w.statusBar()->currentMessage(),
              QStringLiteral("图形旁没有图符文件（Figure.TXT）：使用安装的图符库 ") + installed);
    ASSERT_TRUE(w.Export(Path("installed.png")));
    EXPECT_EQ(QImage(Path("installed.png")), QImage(Path("beside.png")));
}

// A damaged case is reported with its line, and what was shown stays.
TEST_F(NetworkViewerTest, ADamagedCaseIsReportedWithItsLine) {
    NetworkWindow w;
    Open(w);
    {
        std::ofstream(m_dir / "bad.m") << "function mpc = bad\nmpc.bus = [\n1 3 0 0 0 0 1 1 0 "
                                          "138;\n];\nmpc.branch = [\n1 9 0 0 0 0 0 0 0 0 1;\n];\n";
    }
    m_ui.AnswerMessageBox(IDOK);
    EXPECT_FALSE(w.OpenCase(Path("bad.m")));
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    EXPECT_NE(m_ui.MessageBoxes()[0].text.find("bad.m:6: mpc.branch: a branch at bus 9"),
              std::string::npos)
        << m_ui.MessageBoxes()[0].text;
    EXPECT_TRUE(w.View()->Scene());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("case118.m[*] - pelmora-view"));
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Qt's own settings go to test locations, under the private HOME that the test runs with.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
