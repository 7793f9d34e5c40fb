// Print style: the same black-and-white picture, dashes and all, in PNG, SVG and PDF, for a
// diagram and for a network; the patterns of the levels; the cutting of a line into dashes.
#include "PrintStyle.h"
#include "Diagram.h"
#include "Scene.h"
#include "Support.h"

#include "platform/headless/RecordingTarget.h"
#include "platform/headless/ScriptedBackend.h"
#include "platform/qt/PictureWriter.h"

#ifdef PELMORA_TEST_NETWORK
#include "Network.h"
#endif

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <set>
#include <string>

namespace pelmora::diagram {
namespace {

const std::string kExamples = PELMORA_SOURCE_DIR "/examples/";

// A 500 kV bus and, under it, a 220 kV line of width 3, 44 units below the title band.
constexpr const char* kFixture = "size 200 100\n"
                                 "bus B from=10,20 to=190,20 kv=500\n"
                                 "line 20,60 180,60 kv=220\n";
constexpr int kBusY = 20 + 44, kLineY = 60 + 44;

// The picture read back as pixels: a PNG as it is, an SVG drawn at its view box, a PDF
// turned into pixels at 96 dots per inch by poppler's pdftoppm.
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

bool Dark(QRgb c) {
    return qRed(c) < 96 && qGreen(c) < 96 && qBlue(c) < 96;
}
bool Light(QRgb c) {
    return qRed(c) > 192 && qGreen(c) > 192 && qBlue(c) > 192;
}

// What a row draws: the diagram fixture, or examples/case118.m laid out as the tool lays it.
enum class Source { Diagram, Network };

struct Case {
    const char* name;
    Style style;
    const char* suffix;
    Source source = Source::Diagram;
};

// A straight run of a line in the picture, sampled at each x from x0 to x1.
struct Sample {
    int x0 = 20, y0 = kLineY, x1 = 180, y1 = kLineY;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class StyleFormatTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        m_ui.SetFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        ASSERT_TRUE(CFigure::OpenFigureFile((kExamples + "Figure.TXT").c_str(), FALSE));
        ASSERT_TRUE(m_doc.OnOpenDocument((kExamples + "Pelmora.Fig").c_str()));
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { CFigure::RemoveAllFigures(); }

    // The fixture drawn in the style, as the tool draws it, written and read back.
    QImage Draw(Style style, const char* suffix, Source source = Source::Diagram) {
        if (source == Source::Network)
            return DrawNetwork(style, suffix);
        Error e;
        const std::optional<Diagram> d = ParseDiagram(kFixture, e);
        EXPECT_TRUE(d) << e.message;
        const std::optional<Scene> scene = Scene::Build(*d, m_doc, e, style);
        EXPECT_TRUE(scene) << e.message;
        if (!scene)
            return QImage();
        PictureWriter writer(scene->Width(), scene->Height());
        writer.SetSmooth(std::string(suffix) != "png");
        const QString path = m_dir.filePath(QString("picture.") + suffix);
        EXPECT_TRUE(writer.Write(path, [&](CDC& dc, QtPainterTarget& t) { scene->Paint(dc, t); }));
        return ReadBack(path);
    }

#ifdef PELMORA_TEST_NETWORK
    // case118 on the transmission table: its 138 kV lines are dashed in print style. The run
    // sampled is the longest nearly level one of those, without its ends at the bars.
    QImage DrawNetwork(Style style, const char* suffix) {
        CVoltDoc doc;
        EXPECT_TRUE(doc.OnOpenDocument((kExamples + "Transmission.Fig").c_str()));
        std::string error;
        const std::optional<network::Case> c =
            network::ReadCaseFile(kExamples + "case118.m", error);
        EXPECT_TRUE(c) << error;
        if (!c)
            return QImage();
        const std::optional<std::vector<network::Point>> at =
            network::LayOut(*c, network::Engine::Auto, error);
        EXPECT_TRUE(at) << error;
        if (!at)
            return QImage();
        network::SplitTransformerWindings();
        const network::NetworkScene scene =
            network::NetworkScene::Build(*c, *at, doc, network::Labels::Auto, style);
        int nBest = 0;
        for (const network::NetworkScene::Connection& l : scene.Connections()) {
            const CPoint a = l.points.front(), z = l.points.back();
            const int dx = std::abs(z.x - a.x), dy = std::abs(z.y - a.y);
            if (l.points.size() != 2 || l.bDashed || l.nWidth < 2 || dy * 5 > dx || dx <= nBest)
                continue;
            if (style == Style::Print && l.dashes.empty())
                continue;
            nBest = dx;
            const bool bRight = z.x > a.x;
            const CPoint lo = bRight ? a : z, hi = bRight ? z : a;
            m_run = Sample{int(lo.x) + 12, 0, int(hi.x) - 12, 0};
            const auto yAt = [&](int x) {
                return int(std::lround(lo.y + double(hi.y - lo.y) * (x - lo.x) / (hi.x - lo.x)));
            };
            m_run.y0 = yAt(m_run.x0);
            m_run.y1 = yAt(m_run.x1);
        }
        EXPECT_GT(nBest, 60) << "no long level 138 kV line to sample";
        PictureWriter writer(scene.Width(), scene.Height());
        writer.SetSmooth(std::string(suffix) != "png");
        const QString path = m_dir.filePath(QString("network.") + suffix);
        EXPECT_TRUE(writer.Write(path, [&](CDC& dc, QtPainterTarget& t) { scene.Paint(dc, t); }));
        return ReadBack(path);
    }
#else
    QImage DrawNetwork(Style, const char*) {
        return QImage();
    }
#endif

    ScriptedBackend m_ui;
    Sample m_run;
    CVoltDoc m_doc;
    QTemporaryDir m_dir;
};

// Along the run (the fixture's 220 kV line by default): which points are ink, which are paper.
std::vector<bool> InkAlong(const QImage& image, const Sample& run = Sample()) {
    std::vector<bool> ink;
    for (int x = run.x0; x < run.x1; ++x) {
        const int y =
            run.y0 +
            int(std::lround(double(run.y1 - run.y0) * (x - run.x0) / std::max(1, run.x1 - run.x0)));
        ink.push_back(Dark(image.pixel(x, y)));
    }
    return ink;
}

TEST_P(StyleFormatTest, HonoursTheStyle) {
    const Case& c = GetParam();
#ifndef PELMORA_TEST_NETWORK
    if (c.source == Source::Network)
        GTEST_SKIP() << "built without the network's painting";
#endif
    const QImage image = Draw(c.style, c.suffix, c.source);
    ASSERT_FALSE(image.isNull()) << c.suffix;
    const Sample run = m_run;
    const QImage png = Draw(c.style, "png", c.source);
    ASSERT_LE(std::abs(image.width() - png.width()), 1);
    ASSERT_LE(std::abs(image.height() - png.height()), 1);
    const QRgb bus = image.pixel(100, kBusY);
    const std::vector<bool> ink = InkAlong(image, run);
    const size_t nInk = size_t(std::count(ink.begin(), ink.end(), true));
    if (c.style == Style::Colour) {
        // The table's 500 kV colour, #E04010, and an unbroken 220 kV line.
        EXPECT_NEAR(qRed(bus), 0xE0, 8);
        EXPECT_NEAR(qGreen(bus), 0x40, 8);
        EXPECT_NEAR(qBlue(bus), 0x10, 8);
        EXPECT_EQ(nInk, 0u); // #602CB0 is not dark on every channel
        for (int x = 20; x < 180; ++x)
            EXPECT_FALSE(Light(image.pixel(x, kLineY))) << x;
        return;
    }
    // Black on white, no colour anywhere; the line cut into dashes, where the PNG cuts it.
    if (c.source == Source::Diagram) {
        EXPECT_TRUE(Dark(bus));
    }
    int nChromatic = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            nChromatic += std::max({qRed(p), qGreen(p), qBlue(p)}) -
                              std::min({qRed(p), qGreen(p), qBlue(p)}) >
                          24;
        }
    EXPECT_EQ(nChromatic, 0);
    EXPECT_GT(nInk, ink.size() / 4);
    EXPECT_LT(nInk, ink.size() * 3 / 4);
    const std::vector<bool> pngInk = InkAlong(png, run);
    int nAgree = 0;
    for (size_t i = 0; i < ink.size(); ++i)
        nAgree += ink[i] == pngInk[i];
    EXPECT_GE(nAgree, int(ink.size()) * 9 / 10) << c.suffix;
}

const Case kCases[] = {
    {"ColourPng", Style::Colour, "png"},
    {"ColourSvg", Style::Colour, "svg"},
    {"ColourPdf", Style::Colour, "pdf"},
    {"PrintPng", Style::Print, "png"},
    {"PrintSvg", Style::Print, "svg"},
    {"PrintPdf", Style::Print, "pdf"},
    {"NetworkPrintPng", Style::Print, "png", Source::Network},
    {"NetworkPrintSvg", Style::Print, "svg", Source::Network},
    {"NetworkPrintPdf", Style::Print, "pdf", Source::Network},
};

INSTANTIATE_TEST_SUITE_P(Formats, StyleFormatTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Every level of a table up to eight ranges, DC and uncovered voltages have patterns of their
// own; the highest range is solid; ranks follow the voltage, not the order in the file.
TEST(PrintStyleTest, LevelsHavePatternsOfTheirOwn) {
    std::set<std::vector<int>> patterns;
    for (int i = 0; i < 8; ++i)
        patterns.insert(LevelDashes(Level{Level::Range, i}));
    patterns.insert(LevelDashes(Level{Level::Dc, 0}));
    patterns.insert(LevelDashes(Level{}));
    EXPECT_EQ(patterns.size(), 10u);
    EXPECT_TRUE(LevelDashes(Level{Level::Range, 0}).empty());

    ScriptedBackend ui;
    CVoltDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((kExamples + "Pelmora.Fig").c_str()));
    EXPECT_EQ(LevelOf(doc, 750, false).nRank, 0); // the last range of the file
    EXPECT_EQ(LevelOf(doc, 500, false).nRank, 1);
    EXPECT_EQ(LevelOf(doc, 0.5f, false).nRank, 7);
    EXPECT_EQ(LevelOf(doc, 500, true).kind, Level::Dc);
    EXPECT_EQ(LevelOf(doc, 13.8f, false).kind, Level::Uncovered);
}

// A line cut into dashes: the pattern in steps of width + 1, continued round a corner, each
// dash a solid stroke of the pen.
TEST(PrintStyleTest, StrokeDashedCutsTheLineAndTurnsTheCorner) {
    RecordingTarget target;
    CDC dc(&target);
    // Width 1: steps of 2, so dashes of 4 and gaps of 2 units.
    StrokeDashed(dc, {CPoint(0, 0), CPoint(9, 0), CPoint(9, 5)}, {2, 1}, 1, 0x000000);
    std::vector<std::vector<int>> lines;
    for (const DrawCall& call : target.Calls()) {
        EXPECT_EQ(call.kind, DrawCall::Line) << Describe(call);
        EXPECT_EQ(call.state.pen.lopnStyle, UINT(PS_SOLID)) << Describe(call);
        lines.push_back(call.args);
    }
    const std::vector<std::vector<int>> expected = {
        {0, 0, 4, 0}, {6, 0, 9, 0}, {9, 0, 9, 1}, {9, 3, 9, 5}};
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace pelmora::diagram
