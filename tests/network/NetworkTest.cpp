// The network's layout and painting: every public case resolved through the library, the
// geometry of what is drawn, labels, the question per level, and golden pictures.
#include "Network.h"
#include "Case.h"
#include "Layout.h"
#include "Support.h"

#include "module/Resource_p.h"
#include "platform/headless/ConsoleBackend.h"
#include "platform/headless/ScriptedBackend.h"
#include "platform/qt/PictureWriter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace pelmora::network {
namespace {

const std::string kExamples = PELMORA_SOURCE_DIR "/examples/";
const std::string kCases = PELMORA_CASES_DIR "/";

// The console backend, counting the questions it answers No.
class CountingConsole : public ConsoleBackend {
public:
    CountingConsole() : m_pPrevious(AfxSetUiBackend(this)) {}
    ~CountingConsole() override { AfxSetUiBackend(m_pPrevious); }
    int MessageBox(const CString& text, UINT nType) override {
        ++m_nBoxes;
        return ConsoleBackend::MessageBox(text, nType);
    }
    int m_nBoxes = 0;

private:
    UiBackend* m_pPrevious;
};

// Buses on a plain grid: the counts do not depend on where buses stand.
std::vector<Point> Grid(const Case& c, int nStep = 150) {
    std::vector<Point> at;
    const int nSide = int(std::ceil(std::sqrt(double(c.buses.size()))));
    for (size_t i = 0; i < c.buses.size(); ++i)
        at.push_back(Point{int(i % size_t(nSide)) * nStep, int(i / size_t(nSide)) * nStep});
    return at;
}

class NetworkTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CFigure::OpenFigureFile((kExamples + "Figure.TXT").c_str(), FALSE));
        ASSERT_TRUE(SplitTransformerWindings());
        ASSERT_TRUE(m_doc.OnOpenDocument((kExamples + "Transmission.Fig").c_str()));
    }
    void TearDown() override { CFigure::RemoveAllFigures(); }

    static std::optional<Case> Read(const std::string& path) {
        std::string error;
        std::optional<Case> c = ReadCaseFile(path, error);
        EXPECT_TRUE(c) << error;
        return c;
    }

    CVoltDoc m_doc;
};

struct PublicCase {
    const char* file;
    size_t nTransformers; // transformer figures drawn
    size_t nLevels;       // legend rows of levels, 0 kV included
    int nQuestions;       // asked of the console; the document asks five times at most
};

// What the bundled table covers of each case: 345, 230, 161, 138 and 115 kV are in it; 135 kV,
// the generator levels and the odd ones of case300 are not.
const PublicCase kPublic[] = {
    {"case9", 0, 1, 0},          {"case14", 3, 1, 0},     {"case30", 0, 1, 1},
    {"case118", 11, 3, 0},       {"case300", 128, 13, 5}, {"case_ACTIVSg2000", 847, 10, 5},
    {"case2868rte", 800, 20, 5},
};

class PublicCaseSceneTest : public NetworkTest, public testing::WithParamInterface<PublicCase> {};

TEST_P(PublicCaseSceneTest, IsDrawnWhole) {
    const PublicCase& p = GetParam();
    const std::string path = kCases + p.file + ".m";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not beside the repository";
    const std::optional<Case> c = Read(path);
    ASSERT_TRUE(c);
    CountingConsole console;
    const NetworkScene s = NetworkScene::Build(*c, Grid(*c), m_doc, Labels::Auto);
    EXPECT_EQ(s.Bars().size(), c->buses.size());
    size_t nTransformers = 0;
    for (const NetworkScene::Placed& f : s.Figures())
        nTransformers += f.kind == NetworkScene::Kind::Transformer;
    EXPECT_EQ(nTransformers, p.nTransformers);
    // A line is one connection, a transformer two.
    EXPECT_EQ(s.Connections().size(), c->branches.size() + nTransformers);
    EXPECT_EQ(s.Levels().size(), p.nLevels);
    EXPECT_EQ(console.m_nBoxes, p.nQuestions);
    for (size_t i = 1; i < s.Levels().size(); ++i)
        EXPECT_GT(s.Levels()[i - 1].fKv, s.Levels()[i].fKv); // high to low
    EXPECT_TRUE(s.Notes().empty());
}

INSTANTIATE_TEST_SUITE_P(Scene, PublicCaseSceneTest, testing::ValuesIn(kPublic),
                         [](const testing::TestParamInfo<PublicCase>& info) {
                             return std::string(info.param.file);
                         });

bool OnBar(const NetworkScene& s, size_t iBus, CPoint p) {
    const NetworkScene::Bar& b = s.Bars()[iBus];
    return p.y == b.from.y && p.x >= b.from.x && p.x <= b.to.x;
}

// Every branch ends on its two buses (a transformer's two halves at the figure's focus
// points), and every figure of a bus sits on its bus bar.
TEST_F(NetworkTest, EveryBranchEndsOnItsBusesAndEveryFigureSitsOnItsBus) {
    const std::optional<Case> c = Read(kExamples + "case118.m");
    ASSERT_TRUE(c);
    std::string error;
    const std::optional<std::vector<Point>> at = LayOut(*c, Engine::Auto, error);
    ASSERT_TRUE(at) << error;
    const NetworkScene s = NetworkScene::Build(*c, *at, m_doc, Labels::Auto);
    std::map<size_t, std::vector<const NetworkScene::Connection*>> byBranch;
    for (const NetworkScene::Connection& l : s.Connections())
        byBranch[l.iBranch].push_back(&l);
    std::map<size_t, const NetworkScene::Placed*> transformer;
    for (const NetworkScene::Placed& f : s.Figures()) {
        if (f.kind == NetworkScene::Kind::Transformer) {
            transformer[f.iOwner] = &f;
            continue;
        }
        ASSERT_FALSE(f.focus.empty());
        EXPECT_TRUE(OnBar(s, f.iOwner, f.focus[0])) << "bus " << c->buses[f.iOwner].nNumber;
    }
    ASSERT_EQ(byBranch.size(), c->branches.size());
    for (size_t k = 0; k < c->branches.size(); ++k) {
        const Branch& b = c->branches[k];
        const std::vector<const NetworkScene::Connection*>& parts = byBranch[k];
        SCOPED_TRACE("branch on line " + std::to_string(b.nLine));
        EXPECT_TRUE(OnBar(s, b.iFrom, parts.front()->points.front()));
        EXPECT_TRUE(OnBar(s, b.iTo, parts.back()->points.back()));
        if (c->IsTransformer(b)) {
            ASSERT_EQ(parts.size(), 2u);
            const NetworkScene::Placed& f = *transformer.at(k);
            EXPECT_EQ(parts[0]->points.back(), f.focus[0]);
            EXPECT_EQ(parts[1]->points.front(), f.focus[1]);
            // Each winding in its own side's colour.
            EXPECT_EQ(f.colors[0], m_doc.GetVoltageColor(c->buses[b.iFrom].fBaseKv));
            EXPECT_EQ(f.colors[1], m_doc.GetVoltageColor(c->buses[b.iTo].fBaseKv));
        } else {
            EXPECT_EQ(parts.size(), 1u);
        }
    }
}

// Buses that one transformer joins stand one substation's spacing apart, however far the
// network spreads; and the same case gives the same layout every time, with either engine,
// also after a layout with the other engine in the Graphviz context that layouts share.
TEST_F(NetworkTest, TheLayoutKeepsSubstationsTogetherAndRepeats) {
    const std::optional<Case> c = Read(kExamples + "case118.m");
    ASSERT_TRUE(c);
    for (Engine e : {Engine::Neato, Engine::Sfdp}) {
        std::string error;
        const std::optional<std::vector<Point>> a = LayOut(*c, e, error);
        ASSERT_TRUE(LayOut(*c, e == Engine::Neato ? Engine::Sfdp : Engine::Neato, error)) << error;
        const std::optional<std::vector<Point>> b = LayOut(*c, e, error);
        ASSERT_TRUE(a && b) << error;
        for (size_t i = 0; i < a->size(); ++i)
            ASSERT_TRUE((*a)[i].x == (*b)[i].x && (*a)[i].y == (*b)[i].y)
                << "bus " << i << " engine " << int(e);
        for (const Branch& br : c->branches) {
            const Point p = (*a)[br.iFrom], q = (*a)[br.iTo];
            const double d = std::hypot(p.x - q.x, p.y - q.y);
            if (c->IsTransformer(br))
                EXPECT_LT(d, 100) << "line " << br.nLine;
            else
                EXPECT_GT(d, 60) << "line " << br.nLine;
        }
    }
    EXPECT_EQ(EngineFor(*c), Engine::Neato);
}

// Labels where there is room: buses packed tightly get fewer labels in auto than in all.
TEST_F(NetworkTest, LabelsDoNotPileUp) {
    const std::optional<Case> c = Read(kExamples + "case118.m");
    ASSERT_TRUE(c);
    const std::vector<Point> roomy = Grid(*c, 200), packed = Grid(*c, 40);
    EXPECT_EQ(NetworkScene::Build(*c, roomy, m_doc, Labels::Auto).LabelCount(), 118u);
    const size_t nPacked = NetworkScene::Build(*c, packed, m_doc, Labels::Auto).LabelCount();
    EXPECT_LT(nPacked, 118u / 4);
    EXPECT_EQ(NetworkScene::Build(*c, packed, m_doc, Labels::All).LabelCount(), 118u);
    EXPECT_EQ(NetworkScene::Build(*c, packed, m_doc, Labels::None).LabelCount(), 0u);
}

// A level no range covers is asked about once, however many buses it has; a bus without a
// base voltage is not asked about and keeps the default colour.
TEST_F(NetworkTest, EachMissingLevelIsAskedOnce) {
    std::string error;
    Error e;
    std::optional<Case> c = ParseCase("function mpc = t\nmpc.version = '2';\nmpc.bus = [\n"
                                      "1 3 0 0 0 0 1 1 0 12 1 1 1;\n"
                                      "2 1 0 0 0 0 1 1 0 12 1 1 1;\n"
                                      "3 1 0 0 0 0 1 1 0 0 1 1 1;\n"
                                      "4 1 0 0 0 0 1 1 0 345 1 1 1;\n"
                                      "];\nmpc.branch = [\n1 2 0 0 0 0 0 0 0 0 1 0 0;\n"
                                      "2 3 0 0 0 0 0 0 0 0 0 0 0;\n];\n",
                                      e);
    ASSERT_TRUE(c) << e.message;
    ScriptedBackend ui;
    ui.SetFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
    ui.AnswerMessageBox(IDNO, "电压等级 (12.0kV) 不存在，您想输入它吗？");
    const NetworkScene s = NetworkScene::Build(*c, Grid(*c), m_doc, Labels::Auto);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(s.MissingVoltages(), std::vector<float>{12.0f});
    EXPECT_TRUE(s.Bars()[2].bNoVoltage);
    EXPECT_EQ(s.Bars()[2].cr, m_doc.m_crDefColor);
    EXPECT_EQ(s.Bars()[0].cr, m_doc.m_crDefColor);
    EXPECT_EQ(s.Bars()[3].cr, m_doc.GetVoltageColor(345));
    EXPECT_TRUE(s.Connections()[1].bDashed); // out of service
    EXPECT_FALSE(s.Connections()[0].bDashed);
}

// A level the user gives a range when asked about it is drawn in that range's colour, and the
// legend does not call it default; a level left uncovered is called so.
TEST_F(NetworkTest, ALevelGivenARangeWhenAskedIsNotCalledDefault) {
    Error e;
    std::optional<Case> c = ParseCase("function mpc = t\nmpc.version = '2';\nmpc.bus = [\n"
                                      "1 3 0 0 0 0 1 1 0 12 1 1 1;\n"
                                      "2 1 0 0 0 0 1 1 0 12 1 1 1;\n"
                                      "3 1 0 0 0 0 1 1 0 27 1 1 1;\n"
                                      "];\nmpc.branch = [\n1 2 0 0 0 0 0 0 0 0 1 0 0;\n];\n",
                                      e);
    ASSERT_TRUE(c) << e.message;
    constexpr COLORREF kChosen = RGB(0, 160, 0);
    ScriptedBackend ui;
    ui.SetFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
    ui.AnswerMessageBox(IDNO, "电压等级 (27.0kV) 不存在，您想输入它吗？");
    ui.AnswerMessageBox(IDYES, "电压等级 (12.0kV) 不存在，您想输入它吗？");
    // Yes opens the colour dialog, where the user adds 11 to 13 kV.
    ui.RunDialog(IDD_VOLTCOLOR, [&](CDialog& dlg) {
        DialogDriver drv(dlg);
        ui.RunDialog(IDD_VOLTPROP, [&](CDialog& prop) {
            DialogDriver d(prop);
            d.Type(IDC_UPPER, "13");
            d.Type(IDC_LOWER, "11");
            d.PickComboItem(IDC_WIDTH, "1");
            d.ChooseColor(IDC_COLOR, kChosen);
            d.PressEnter();
        });
        drv.Click(IDC_ADD);
        drv.Click(IDOK);
    });
    const NetworkScene s = NetworkScene::Build(*c, Grid(*c), m_doc, Labels::Auto);
    EXPECT_EQ(ui.PendingSteps(), 0);
    EXPECT_EQ(s.MissingVoltages(), (std::vector<float>{27.0f, 12.0f})); // both were asked about
    EXPECT_EQ(s.Bars()[0].cr, kChosen);
    EXPECT_EQ(s.Bars()[2].cr, m_doc.m_crDefColor);
    ASSERT_EQ(s.Legend().size(), 2u);
    EXPECT_EQ(s.Legend()[0].text, diagram::Gbk("27 kV    线宽 1    母线 1    (默认)"));
    EXPECT_EQ(s.Legend()[1].text, diagram::Gbk("12 kV    线宽 1    母线 2"));
}

// A legend row that a note lengthens (a level in the default colour, out-of-service branches)
// and a title longer than the network is wide are drawn whole: the picture widens for them, so
// nothing of either reaches its right edge, in either style and either way of drawing.
TEST_F(NetworkTest, TheTitleAndTheLegendFitThePicture) {
    Error e;
    std::optional<Case> c = ParseCase("function mpc = t\nmpc.version = '2';\nmpc.bus = [\n"
                                      "1 3 0 0 0 0 1 1 0 27 1 1 1;\n"
                                      "2 1 0 0 0 0 1 1 0 27 1 1 1;\n"
                                      "];\nmpc.branch = [\n1 2 0 0 0 0 0 0 0 0 0 0 0;\n];\n",
                                      e);
    ASSERT_TRUE(c) << e.message;
    CountingConsole console; // 27 kV is asked about, and stays in the default colour
    for (const std::string& title : {std::string(), std::string(80, 'W')}) {
        c->title = title;
        for (diagram::Style style : {diagram::Style::Colour, diagram::Style::Print}) {
            const NetworkScene s = NetworkScene::Build(*c, Grid(*c), m_doc, Labels::None, style);
            ASSERT_EQ(s.Legend().size(), 2u);
            for (bool bSmooth : {false, true}) {
                SCOPED_TRACE(testing::Message() << "title of " << title.size() << ", style "
                                                << int(style) << (bSmooth ? ", smooth" : ""));
                PictureWriter writer(s.Width(), s.Height());
                writer.SetSmooth(bSmooth);
                const QImage image =
                    writer.Image([&](CDC& dc, QtPainterTarget& target) { s.Paint(dc, target); })
                        .convertToFormat(QImage::Format_RGB32);
                int nInked = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = image.width() - 4; x < image.width(); ++x)
                        nInked += image.pixel(x, y) != qRgb(255, 255, 255);
                EXPECT_EQ(nInked, 0);
            }
        }
    }
}

// The gaps of dashed branches (out of service) and of the dotted boxes of buses without a base
// voltage are left unpainted, in either way of drawing: a line that such a branch crosses
// shows through its gaps rather than broken by the background.
TEST_F(NetworkTest, GapsOfDashesLetWhatTheyCrossShow) {
    Error e;
    // The line from bus 1 to bus 2 stands upright; the out-of-service branch from bus 3 to
    // bus 4, drawn after it, crosses it.
    const std::optional<Case> c = ParseCase("function mpc = t\nmpc.version = '2';\nmpc.bus = [\n"
                                            "1 3 0 0 0 0 1 1 0 345 1 1 1;\n"
                                            "2 1 0 0 0 0 1 1 0 345 1 1 1;\n"
                                            "3 1 0 0 0 0 1 1 0 345 1 1 1;\n"
                                            "4 1 0 0 0 0 1 1 0 345 1 1 1;\n"
                                            "];\nmpc.branch = [\n1 2 0 0 0 0 0 0 0 0 1 0 0;\n"
                                            "3 4 0 0 0 0 0 0 0 0 0 0 0;\n];\n",
                                            e);
    ASSERT_TRUE(c) << e.message;
    // The crossing falls in a gap of the dashes, 20 units into one of their 24-unit periods.
    const std::vector<Point> at = {{0, 0}, {0, 300}, {-140, 150}, {150, 150}};
    const NetworkScene s = NetworkScene::Build(*c, at, m_doc, Labels::None);
    ASSERT_EQ(s.Connections().size(), 2u);
    const NetworkScene::Connection &line = s.Connections()[0], &dashed = s.Connections()[1];
    ASSERT_TRUE(dashed.bDashed);
    ASSERT_EQ(line.points.front().x, line.points.back().x);
    ASSERT_EQ(dashed.points.front().y, dashed.points.back().y);
    const int x = line.points.front().x, y = dashed.points.front().y;
    for (bool bSmooth : {false, true}) {
        SCOPED_TRACE(bSmooth ? "smooth" : "exact");
        PictureWriter writer(s.Width(), s.Height());
        writer.SetSmooth(bSmooth);
        const QImage image =
            writer.Image([&](CDC& dc, QtPainterTarget& target) { s.Paint(dc, target); })
                .convertToFormat(QImage::Format_RGB32);
        // The line's three columns where the dashes cross them: nothing of the background.
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_NE(image.pixel(x + dx, y), qRgb(255, 255, 255)) << "column " << x + dx;
    }
}

// A layout saved is read back to the same positions; a damaged one gives its line.
TEST_F(NetworkTest, LayoutFilesRoundTripAndReportTheirLine) {
    const std::optional<Case> c = Read(kExamples + "case118.m");
    ASSERT_TRUE(c);
    test::TempDir dir;
    std::string error;
    const std::vector<Point> at = Grid(*c);
    ASSERT_TRUE(WriteLayoutFile(dir.File("a.csv"), *c, at, error)) << error;
    const std::optional<std::vector<Point>> back = ReadLayoutFile(dir.File("a.csv"), *c, error);
    ASSERT_TRUE(back) << error;
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_TRUE((*back)[i].x == at[i].x && (*back)[i].y == at[i].y);
    const struct {
        const char* text;
        const char* error;
    } damaged[] = {
        {"bus,x,y\n1,0,0\n2,5\n", ":3: a row is bus,x,y; this one has 2 field(s)"},
        {"# positions\n1,0,zero\n", ":2: y 'zero' is not a number from -1000000 to 1000000"},
        {"1,0,0\n999,1,1\n", ":2: the case has no bus 999"},
        {"1,0,0\n1,1,1\n", ":2: bus 1 is given twice; first on line 1"},
        {"1.5,0,0\n", ":1: the bus '1.5' is not a bus number"},
        {"1,0,0\n", ": no position for bus 2 and 116 more"},
    };
    for (const auto& d : damaged) {
        test::WriteText(dir.File("d.csv"), d.text);
        EXPECT_FALSE(ReadLayoutFile(dir.File("d.csv"), *c, error));
        EXPECT_EQ(error, dir.File("d.csv") + d.error);
    }
}

// The pictures of case9 and case118, pixel for pixel. When a change to the drawing is meant,
// regenerate them with tests/network/regenerate.sh and look at them.
class GoldenTest : public NetworkTest, public testing::WithParamInterface<const char*> {};

TEST_P(GoldenTest, ThePictureIsUnchanged) {
    const std::string name = GetParam();
    const std::string path = name == "case118" ? kExamples + "case118.m" : kCases + name + ".m";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not beside the repository";
    const std::optional<Case> c = Read(path);
    ASSERT_TRUE(c);
    std::string error;
    const std::optional<std::vector<Point>> at = LayOut(*c, Engine::Auto, error);
    ASSERT_TRUE(at) << error;
    const NetworkScene s = NetworkScene::Build(*c, *at, m_doc, Labels::Auto);
    PictureWriter writer(s.Width(), s.Height());
    const QImage actual =
        writer.Image([&](CDC& dc, QtPainterTarget& target) { s.Paint(dc, target); })
            .convertToFormat(QImage::Format_RGB32);
    const QImage golden =
        QImage(QString::fromStdString(PELMORA_SOURCE_DIR "/tests/network/" + name + ".png"))
            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(golden.isNull());
    ASSERT_EQ(actual.size(), golden.size());
    int nDiffering = 0;
    for (int y = 0; y < golden.height(); ++y)
        for (int x = 0; x < golden.width(); ++x)
            nDiffering += actual.pixel(x, y) != golden.pixel(x, y);
    if (nDiffering) {
        actual.save(QString::fromStdString(name + "-actual.png"));
        ADD_FAILURE() << nDiffering << " pixels differ from tests/network/" << name
                      << ".png; the picture drawn is in " << name << "-actual.png beside the test";
    }
}

INSTANTIATE_TEST_SUITE_P(Network, GoldenTest, testing::Values("case9", "case118"));

} // namespace
} // namespace pelmora::network
