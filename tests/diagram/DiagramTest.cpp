// The diagram file and its painting: damaged files, what the host-side painting does with the
// library, and a golden picture of the bundled example.
#include "Diagram.h"
#include "Scene.h"
#include "Support.h"

#include "platform/headless/ScriptedBackend.h"
#include "platform/qt/PictureWriter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

namespace pelmora::diagram {
namespace {

// Ends with a slash because the tests append bare file names to it.
const std::string kExamples = PELMORA_SOURCE_DIR "/examples/";

using namespace std::string_view_literals;

// One faulty diagram text with the error it must give, shared by the parser's table and the table
// of faults that need loaded symbols.
struct Case {
    const char* name;
    // A string_view rather than a C string, so that a text written with the sv suffix keeps what
    // follows a NUL byte.
    std::string_view text;
    // Lines count from 1; 0 stands for a fault of the whole file, as in NoSize, where there is no
    // line to point at.
    int nLine;
    const char* message; // a part of the message
};

// googletest finds this overload by argument-dependent lookup and prints the case's name instead
// of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// googletest accepts only unique names of letters, digits and underscores here, which limits what
// a new row may be called.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Faults that the parser finds on its own, each at its line.
const Case kDamaged[] = {
    {"UnknownStatement", "size 10 10\nwire A B\n", 2, "unknown statement 'wire'"},
    {"NoSize", "title x\n", 0, "no size statement"},
    {"SizeOutOfRange", "size 0 10\n", 1, "size takes a whole number from 1 to 16384"},
    {"SizeNotANumber", "size 10 ten\n", 1, "not 'ten'"},
    {"OpenQuote", "size 10 10\ntitle \"half\n", 2, "quoted text runs to the end of the line"},
    {"UnknownOption", "size 10 10\nelement A plant=0 at=1,1 kv=1 colour=red\n", 2,
     "unknown option 'colour'"},
    {"OptionTwice", "size 10 10\nelement A plant=0 plant=1 at=1,1 kv=1\n", 2,
     "option 'plant' given twice"},
    {"NoFigureKind", "size 10 10\nelement A at=1,1 kv=1\n", 2,
     "exactly one of plant=, code= and default="},
    {"TwoFigureKinds", "size 10 10\nelement A plant=1 code=2 at=1,1 kv=1\n", 2, "exactly one"},
    {"NoPosition", "size 10 10\nelement A plant=1 kv=1\n", 2, "element 'A' needs at="},
    {"BadPoint", "size 10 10\nelement A plant=1 at=1 kv=1\n", 2, "at takes X,Y"},
    {"NoVoltage", "size 10 10\nelement A plant=1 at=1,1\n", 2, "needs kv="},
    {"NegativeVoltage", "size 10 10\nelement A plant=1 at=1,1 kv=-5\n", 2, "from 0 to 10000 kV"},
    {"TurnOutOfRange", "size 10 10\nelement A plant=1 at=1,1 kv=1 turn=4\n", 2,
     "turn takes a whole number from 0 to 3"},
    {"AngleAndTurn", "size 10 10\nelement A plant=1 at=1,1 kv=1 turn=1 angle=90\n", 2,
     "exclude each other"},
    {"NameTwice", "size 10 10\nbus A from=0,0 to=5,0 kv=1\nelement A plant=1 at=1,1 kv=1\n", 3,
     "'A' is already the name of line 2"},
    {"BadName", "size 10 10\nelement A.1 plant=1 at=1,1 kv=1\n", 2, "is not a name"},
    {"SlantedBus", "size 10 10\nbus B from=0,0 to=5,5 kv=1\n", 2, "horizontal or vertical"},
    {"LineToNowhere", "size 10 10\nline X.0 1,1 kv=1\n", 2, "no element 'X'"},
    {"LineToNoBus", "size 10 10\nline 0,0 B@3 kv=1\n", 2, "no bus 'B'"},
    // A name of the other kind is no such end either.
    {"FocusOfABus", "size 10 10\nbus B from=0,0 to=5,0 kv=1\nline B.0 1,1 kv=1\n", 3,
     "no element 'B'"},
    {"PointOnAnElement", "size 10 10\nelement E plant=0 at=1,1 kv=1\nline 0,0 E@3 kv=1\n", 3,
     "no bus 'E'"},
    {"BadEnd", "size 10 10\nline A 1,1 kv=1\n", 2, "ELEMENT.N, BUS@N or X,Y"},
    {"LineWithoutVoltage", "size 10 10\nline 0,0 1,1\n", 2, "a line needs kv="},
    {"BadAlign", "size 10 10\ntext 1,1 hi align=middle\n", 2, "align takes left, center or right"},
    {"NotUtf8", "size 10 10\ntext 1,1 \"\xff\xfe\"\n", 2, "not UTF-8 text that GBK can hold"},
    {"GroupsTwice", "size 10 10\ngroups 40 0,1 2,3\ngroups 40 0 1 2 3\n", 3,
     "already given on line 2"},
    // A NUL byte inside a number ends it for the C library; the rest of the word is not lost.
    {"NulInsideANumber", "size 50\0junk 40\n"sv, 1, "size takes a whole number"},
    {"NulInsideAVoltage", "size 9 9\nelement A plant=0 at=1,1 kv=110\0x\n"sv, 2,
     "kv takes a number, not '110\\0x'"},
    {"SizeTwice", "size 10 10\nsize 20 20\n", 2, "size already given on line 1"},
    // Numbers are decimal, as the whole numbers are; the C library would take these too.
    {"HexVoltage", "size 9 9\nelement A plant=0 at=1,1 kv=0x6e\n", 2,
     "kv takes a number, not '0x6e'"},
    {"InfiniteAngle", "size 9 9\nelement A plant=0 at=1,1 kv=1 angle=inf\n", 2,
     "angle takes a number"},
    {"VoltageBeyondADouble", "size 9 9\nelement A plant=0 at=1,1 kv=1e400\n", 2,
     "kv takes a number"},
    {"EscapeInAWord", "size 9 9\nwire\x1b[2J\n", 2, "unknown statement 'wire\\x1b[2J'"},
};

class DamagedDiagramTest : public testing::TestWithParam<Case> {};

// Calls ParseDiagram alone, with no figures or voltage table loaded, so a row belongs here only if
// the parser can find its fault from the text.
TEST_P(DamagedDiagramTest, GivesTheLineAndWhatIsWrong) {
    Error error;
    EXPECT_FALSE(ParseDiagram(GetParam().text, error));
    EXPECT_EQ(error.nLine, GetParam().nLine);
    // The table holds only a part of each message, so this searches for it and prints the whole
    // message on a mismatch.
    EXPECT_NE(error.message.find(GetParam().message), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(Parser, DamagedDiagramTest, testing::ValuesIn(kDamaged), CaseName);

TEST(DiagramErrorTest, AHugeWordIsNotEchoedWhole) {
    for (const std::string& statement :
         {"size 10 10\n" + std::string(10 << 20, 'w') + " A\n",
          "size 10 10\nelement A plant=" + std::string(10 << 20, '9')}) {
        Error error;
        EXPECT_FALSE(ParseDiagram(statement, error));
        EXPECT_EQ(error.nLine, 2);
        EXPECT_LE(error.message.size(), 400u);
        EXPECT_EQ(error.message.substr(error.message.size() - 3), "...");
    }
}

// One valid text covers comments, quoting, both winding kinds, an angle and both named kinds of
// line end.
TEST(DiagramFileTest, QuotesCommentsAndEndsAreRead) {
    Error error;
    const std::optional<Diagram> d =
        ParseDiagram("# a comment line\n"
                     "size 300 200   # and a comment after a statement\n"
                     "title \"两个 词\"\n"
                     "bus B from=0,50 to=300,50 kv=110 label=\"110kV #1\"\n"
                     "element T plant=11 at=100,100 kv=110,10.5dc angle=90 label-at=5,-5\n"
                     "line B@100 T.0 kv=110 via=100,70;100,75\n",
                     error);
    // Stops the test here on a parse failure, since the lines below dereference d.
    ASSERT_TRUE(d) << error.message;
    EXPECT_EQ(d->title, "两个 词");
    EXPECT_EQ(d->buses[0].label, "110kV #1"); // '#' inside quotes is text
    const Element& t = d->elements[0];
    // The list kv=110,10.5dc gives two windings in the order written, and the dc suffix marks only
    // the second as direct current.
    ASSERT_EQ(t.windings.size(), 2u);
    EXPECT_FALSE(t.windings[0].bDc);
    EXPECT_TRUE(t.windings[1].bDc);
    EXPECT_FLOAT_EQ(t.windings[1].fKv, 10.5f);
    EXPECT_EQ(t.dAngle, 90.0);
    const Connection& c = d->connections[0];
    EXPECT_EQ(c.from.kind, End::OnBus);
    // For a bus end, nIndex holds the number after the @, here 100 from B@100; T.0 below becomes a
    // focus point end instead.
    EXPECT_EQ(c.from.nIndex, 100);
    EXPECT_EQ(c.to.kind, End::Focus);
    // A semicolon separates the points of via, so 100,70;100,75 is two points.
    EXPECT_EQ(c.via.size(), 2u);
}

TEST(DiagramFileTest, ReadReportsFileAndLine) {
    std::string error;
    EXPECT_FALSE(ReadDiagramFile("/no/such/diagram.dia", error));
    EXPECT_EQ(error, "/no/such/diagram.dia: cannot open the file: 找不到该文件。");
    EXPECT_EQ(FormatError("a.dia", Error{7, "bad"}), "a.dia:7: bad");
    EXPECT_EQ(FormatError("a.dia", Error{0, "no size"}), "a.dia: no size");
}

// A byte order mark and carriage returns, as editors write them, a minus zero and a number
// below the smallest double mean what they say; the grammar's largest size is taken.
TEST(DiagramFileTest, ABomCrlfMinusZeroAndATinyNumberReadAsTheyMean) {
    Error error;
    const std::optional<Diagram> d = ParseDiagram("\xEF\xBB\xBFsize 16384 16384\r\n"
                                                  "element A plant=0 at=1,1 kv=-0\r\n"
                                                  "element B plant=0 at=1,1 kv=1e-320\r\n",
                                                  error);
    ASSERT_TRUE(d) << error.nLine << ": " << error.message;
    EXPECT_EQ(d->nWidth, 16384);
    EXPECT_EQ(d->nHeight, 16384);
    ASSERT_EQ(d->elements.size(), 2u);
    for (const Element& e : d->elements) {
        EXPECT_EQ(e.windings[0].fKv, 0.0f) << e.id;
        EXPECT_FALSE(std::signbit(e.windings[0].fKv)) << e.id;
    }
}

// Every plant-type mapping of the lookup, inverted.
TEST(DiagramFileTest, PlantTypeOfCodeInvertsTheLookup) {
    // Codes 1 and 7 give the type one below them, while 61, 63 and 65 give the type 53 below. Code
    // 40 fits neither pattern, and 500 stands for itself.
    EXPECT_EQ(PlantTypeOfCode(1), 0);
    EXPECT_EQ(PlantTypeOfCode(7), 6);
    EXPECT_EQ(PlantTypeOfCode(40), 11);
    EXPECT_EQ(PlantTypeOfCode(61), 8);
    EXPECT_EQ(PlantTypeOfCode(63), 10);
    EXPECT_EQ(PlantTypeOfCode(65), 12);
    EXPECT_EQ(PlantTypeOfCode(500), 500);
    EXPECT_EQ(PlantTypeOfCode(64), std::nullopt); // plant type 11 goes to 40, not 64
    // Code 8 does not continue the run from 1 to 7, because no plant type leads to it.
    EXPECT_EQ(PlantTypeOfCode(8), std::nullopt);
    EXPECT_EQ(PlantTypeOfCode(0), std::nullopt);
}

// With the example's symbols and voltage table loaded, as the tool and the viewer load them.
class SceneTest : public testing::Test {
protected:
    // The failure handler is set before the files are loaded, so an unexpected message box during
    // loading fails the test too. If either load fails, googletest skips the test body but still
    // runs TearDown.
    void SetUp() override {
        m_ui.SetFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        ASSERT_TRUE(CFigure::OpenFigureFile((kExamples + "Figure.TXT").c_str(), FALSE));
        ASSERT_TRUE(m_doc.OnOpenDocument((kExamples + "Pelmora.Fig").c_str()));
    }
    // The loaded figures are shared by the whole process, and ApplyGroups rewrites their data.
    // Without this, a regrouped figure would carry over into the next test.
    void TearDown() override { CFigure::RemoveAllFigures(); }

    // Runs the three stages in order: parse, regroup the loaded figures, build the scene. The
    // first stage that fails ends the run with nullopt and leaves its report in error. A
    // successful call may have changed the figures themselves, not only the returned scene.
    std::optional<Scene> Build(std::string_view text, Error& error) {
        std::optional<Diagram> d = ParseDiagram(text, error);
        if (!d)
            return std::nullopt;
        if (!ApplyGroups(*d, error))
            return std::nullopt;
        return Scene::Build(*d, m_doc, error);
    }

    // Declared before m_doc, so the backend is installed before the document exists and is removed
    // after it is destroyed.
    ScriptedBackend m_ui;
    CVoltDoc m_doc;
};

// Faults that only the loaded symbols show.
const Case kUnresolved[] = {
    {"NoSuchFigure", "size 99 99\nelement A code=64 at=1,1 kv=1\n", 2, "which no plant type"},
    {"FigureNotLoaded", "size 99 99\nelement A plant=499 at=1,1 kv=1\n", 2,
     "no figure for plant type 499"},
    {"BusbarVoltageOutOfEveryRange", "size 99 99\nelement A plant=7 at=1,1 kv=5000\n", 2,
     "plant type 7 at 5000 kV"},
    {"FocusPointMissing", "size 99 99\nelement A plant=0 at=1,1 kv=1\n\nline A.2 5,5 kv=1\n", 4,
     "element 'A' has 2 focus point(s); no point 2"},
    {"PointOffTheBus", "size 99 99\nbus B from=10,10 to=50,10 kv=1\nline B@60 0,0 kv=1\n", 3,
     "point 60 is not on bus 'B'"},
    {"GroupMissesARecord", "size 99 99\ngroups 40 0,1 2\n", 2, "record 3 of figure 40 is listed 0"},
    {"GroupRepeatsARecord", "size 99 99\ngroups 40 0,1 1,2,3\n", 2, "listed 2 times"},
    {"GroupPastTheStream", "size 99 99\ngroups 40 0,1,2,3,4\n", 2, "has 4 records; no record 4"},
    {"GroupOfAnAbsentFigure", "size 99 99\ngroups 552 0\n", 2, "no figure with code 552"},
};

// Takes the loaded symbols from SceneTest and only the parameter interface from googletest;
// TestWithParam would bring in a second testing::Test base.
class UnresolvedDiagramTest : public SceneTest, public testing::WithParamInterface<Case> {};

TEST_P(UnresolvedDiagramTest, GivesTheLineAndWhatIsWrong) {
    Error error;
    EXPECT_FALSE(Build(GetParam().text, error));
    EXPECT_EQ(error.nLine, GetParam().nLine);
    EXPECT_NE(error.message.find(GetParam().message), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(Scene, UnresolvedDiagramTest, testing::ValuesIn(kUnresolved), CaseName);

TEST_F(SceneTest, GroupsRebuildTheStreamWithSeparators) {
    // A reference into the loaded figure, not a copy: the same array is read again after Build to
    // see what the groups statement did to it.
    CDWordArray& data = *CFigure::FindFigure(11, 0.0f)->GetData(); // code 40
    std::vector<LONG> before;
    // The words are copied out as signed values before Build changes them, so that the closing
    // -9999 compares as a negative number.
    for (int i = 0; i < data.GetSize(); ++i)
        before.push_back(LONG(data.GetAt(i)));
    Error error;
    ASSERT_TRUE(Build("size 9 9\ngroups 40 2,3 0,1\n", error)) << error.message;
    // Records 2 and 3 (lower circle, lower lead: 6 + 7 words), a separator, records 0 and 1.
    std::vector<LONG> after;
    for (int i = 0; i < data.GetSize(); ++i)
        after.push_back(LONG(data.GetAt(i)));
    // Words 0 to 12 hold records 0 and 1, and words 13 to 25 hold records 2 and 3. The expected
    // stream is therefore the second 13 words, the separator 7, the first 13 words and the closing
    // -9999, 28 words in all.
    std::vector<LONG> expected(before.begin() + 13, before.begin() + 26);
    expected.push_back(7);
    expected.insert(expected.end(), before.begin(), before.begin() + 13);
    expected.push_back(-9999);
    EXPECT_EQ(after, expected);
}

// A voltage no range covers goes through the document's question once, whatever the number of
// elements at it; the answer No leaves the default colour.
TEST_F(SceneTest, AMissingVoltageIsAskedOnce) {
    // Only one answer is scripted, so a second question would reach the failure handler and fail
    // the test.
    m_ui.AnswerMessageBox(IDNO, "电压等级 (12.0kV) 不存在，您想输入它吗？");
    Error error;
    const std::optional<Scene> scene = Build("size 99 99\n"
                                             "element A plant=0 at=10,10 kv=12\n"
                                             "element B plant=0 at=50,10 kv=12\n"
                                             "line A.1 B.1 kv=12\n",
                                             error);
    ASSERT_TRUE(scene) << error.message;
    EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);
    // Two elements and a line use 12 kV, yet the voltage is listed once.
    EXPECT_EQ(scene->MissingVoltages(), std::vector<float>{12.0f});
}

// In a locale whose decimal separator is a comma, as a viewer's toolkit sets it from the user's
// environment. The locale is compiled into a scratch directory from the locale sources.
class CommaLocaleSceneTest : public SceneTest {
protected:
    void SetUp() override {
        // The locale is entered before the base SetUp, so the figure file and the voltage table
        // are also read under the decimal comma. GTEST_SKIP returns from SetUp and the test body
        // does not run.
        if (const std::string why = test::EnterCommaLocale(m_dir); !why.empty())
            GTEST_SKIP() << why;
        SceneTest::SetUp();
    }
    // Runs even after a skip, which does no harm: setting the C locale and clearing an unset
    // variable change nothing. The locale belongs to the whole process, so later tests would
    // otherwise inherit the comma.
    void TearDown() override {
        SceneTest::TearDown();
        test::LeaveCommaLocale();
    }
    // Holds the compiled locale. It is destroyed after TearDown, so LOCPATH no longer points to
    // the directory when it is removed.
    test::TempDir m_dir;
};

TEST_F(CommaLocaleSceneTest, NumbersHaveADecimalPoint) {
    Error error;
    const std::optional<Diagram> d =
        ParseDiagram("size 9 9\nelement A plant=0 at=1,1 kv=10.5 angle=37.5\n", error);
    ASSERT_TRUE(d) << error.message;
    // A conversion that followed the locale would stop at the point and read 10 and 37 instead of
    // 10.5 and 37.5.
    EXPECT_FLOAT_EQ(d->elements[0].windings[0].fKv, 10.5f);
    EXPECT_EQ(d->elements[0].dAngle, 37.5);
    // The other direction: figure 499 is not loaded, so the error message has to print the
    // voltage, and locale-dependent formatting would write 0,5.
    EXPECT_FALSE(Build("size 9 9\nelement A plant=499 at=1,1 kv=0.5\n", error));
    EXPECT_NE(error.message.find("plant type 499 at 0.5 kV"), std::string::npos) << error.message;
}

// Conductors of different voltages that cross or touch, their drawn widths included, with no
// element where they meet: each as "A kV x,y-x,y meets B kV x,y-x,y". Segments of one
// voltage may meet anywhere; a winding's lead and the next winding's meet only in a figure.
std::vector<std::string> Clashes(const Scene& scene) {
    struct P {
        double x, y;
    };
    auto closest = [](P p, P a, P b) {
        const double dx = b.x - a.x, dy = b.y - a.y, n = dx * dx + dy * dy;
        const double t =
            n > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / n, 0.0, 1.0) : 0;
        return P{a.x + t * dx, a.y + t * dy};
    };
    auto distance = [](P p, P q) { return std::hypot(p.x - q.x, p.y - q.y); };
    auto cross = [](P o, P a, P b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // The nearest points of two segments: where they cross, or an end and its nearest point.
    auto nearest = [&](P a, P b, P c, P d) -> std::pair<P, P> {
        const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c),
                     d4 = cross(a, b, d);
        if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) &&
            ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
            const double t = d1 / (d1 - d2);
            const P x{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            return {x, x};
        }
        std::pair<P, P> best{a, closest(a, c, d)};
        for (const std::pair<P, P>& p :
             {std::pair<P, P>{b, closest(b, c, d)}, std::pair<P, P>{closest(c, a, b), c},
              std::pair<P, P>{closest(d, a, b), d}})
            if (distance(p.first, p.second) < distance(best.first, best.second))
                best = p;
        return best;
    };
    auto name = [](const Scene::Segment& s) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%g%s kV %d,%d-%d,%d", double(s.kv.fKv),
                      s.kv.bDc ? "dc" : "", int(s.from.x), int(s.from.y), int(s.to.x), int(s.to.y));
        return std::string(buf);
    };
    const std::vector<Scene::Segment> segments = scene.Segments();
    const std::vector<CRect> boxes = scene.ElementBoxes();
    std::vector<std::string> clashes;
    for (size_t i = 0; i < segments.size(); ++i)
        for (size_t j = i + 1; j < segments.size(); ++j) {
            const Scene::Segment &s = segments[i], &t = segments[j];
            if (s.kv.fKv == t.kv.fKv && s.kv.bDc == t.kv.bDc)
                continue;
            const auto [p, q] =
                nearest(P{double(s.from.x), double(s.from.y)}, P{double(s.to.x), double(s.to.y)},
                        P{double(t.from.x), double(t.from.y)}, P{double(t.to.x), double(t.to.y)});
            // Touching: the drawn strokes meet or leave no pixel between them.
            if (distance(p, q) > (s.nWidth + t.nWidth) / 2.0 + 1)
                continue;
            const P m{(p.x + q.x) / 2, (p.y + q.y) / 2};
            const bool bInElement = std::any_of(boxes.begin(), boxes.end(), [&](const CRect& rc) {
                return m.x >= rc.left && m.x <= rc.right && m.y >= rc.top && m.y <= rc.bottom;
            });
            if (!bInElement)
                clashes.push_back(name(s) + " meets " + name(t));
        }
    return clashes;
}

// The check finds what it is for, and lets pass what an element joins or one voltage draws.
TEST_F(SceneTest, ConductorsOfDifferentVoltagesMeetOnlyInAnElement) {
    struct Row {
        const char* name;
        const char* text;
        size_t nClashes;
    };
    const Row rows[] = {
        {"crossing", "line 10,50 90,50 kv=35\nline 50,10 50,90 kv=110\n", 1},
        {"touching end to side", "line 10,50 90,50 kv=35\nline 50,52 50,90 kv=110\n", 1},
        {"a line on a bus of another voltage",
         "bus B from=10,50 to=90,50 kv=110\n"
         "line B@50 50,90 kv=35\n",
         1},
        {"one voltage", "line 10,50 90,50 kv=35\nline 50,10 50,90 kv=35\n", 0},
        {"a winding's leads in the transformer",
         "element T plant=11 at=50,50 kv=220,110\n"
         "line 50,0 T.0 kv=220\nline T.0 90,30 kv=110\n",
         0},
        {"apart", "line 10,50 90,50 kv=35\nline 10,60 90,60 kv=110\n", 0},
    };
    for (const Row& r : rows) {
        Error error;
        const std::optional<Scene> scene = Build(std::string("size 100 100\n") + r.text, error);
        ASSERT_TRUE(scene) << r.name << ": " << error.message;
        EXPECT_EQ(Clashes(*scene).size(), r.nClashes) << r.name;
    }
}

// The example reads as its wiring is: no conductor touches one of another voltage unless an
// element joins them.
TEST_F(SceneTest, TheExamplesConductorsMeetOtherVoltagesOnlyInElements) {
    std::string error;
    const std::optional<Diagram> d = ReadDiagramFile(kExamples + "substation.dia", error);
    ASSERT_TRUE(d) << error;
    Error e;
    ASSERT_TRUE(ApplyGroups(*d, e)) << e.message;
    const std::optional<Scene> scene = Scene::Build(*d, m_doc, e);
    ASSERT_TRUE(scene) << e.message;
    EXPECT_EQ(Clashes(*scene), std::vector<std::string>{});
}

TEST_F(SceneTest, TheExampleHasFortyElementsOnFourLevelsAndADcLink) {
    std::string error;
    const std::optional<Diagram> d = ReadDiagramFile(kExamples + "substation.dia", error);
    ASSERT_TRUE(d) << error;
    EXPECT_GE(d->elements.size(), 40u);
    std::set<float> ac;
    bool bDc = false;
    // Direct current windings only set the flag, so their voltages stay out of the set of levels
    // compared below. Both branches are cast to void to give the conditional a single type.
    for (const Element& e : d->elements)
        for (const Voltage& v : e.windings)
            v.bDc ? void(bDc = true) : void(ac.insert(v.fKv));
    // Exact comparison of floats works here because these whole numbers are held exactly.
    EXPECT_EQ(ac, (std::set<float>{35, 110, 220, 500}));
    EXPECT_TRUE(bDc);
    Error e;
    EXPECT_TRUE(ApplyGroups(*d, e)) << e.message;
    const std::optional<Scene> scene = Scene::Build(*d, m_doc, e);
    ASSERT_TRUE(scene) << e.message;
    // Nothing missing means that the bundled voltage table covers the example, so opening it asks
    // the user no question.
    EXPECT_TRUE(scene->MissingVoltages().empty());
}

// A title longer than the diagram is wide is drawn whole: the picture widens for it, so
// nothing of it reaches the picture's right edge.
TEST_F(SceneTest, ALongTitleFitsThePicture) {
    Error e;
    const std::optional<Scene> scene =
        Build("size 40 40\ntitle \"" + std::string(70, 'W') + "\"\n", e);
    ASSERT_TRUE(scene) << e.message;
    PictureWriter writer(scene->Width(), scene->Height());
    const QImage image =
        writer.Image([&](CDC& dc, QtPainterTarget& target) { scene->Paint(dc, target); })
            .convertToFormat(QImage::Format_RGB32);
    int nInked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() - 4; x < image.width(); ++x)
            nInked += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_EQ(nInked, 0);
}

// The example's picture, pixel for pixel. When a change to the drawing is meant, regenerate
// the reference with tests/diagram/regenerate.sh and look at it.
TEST_F(SceneTest, TheExamplePictureIsUnchanged) {
    std::string error;
    const std::optional<Diagram> d = ReadDiagramFile(kExamples + "substation.dia", error);
    ASSERT_TRUE(d) << error;
    Error e;
    // The groups are applied before the scene is built, the same order as in Build, so the picture
    // shows the regrouped figures.
    ASSERT_TRUE(ApplyGroups(*d, e)) << e.message;
    const std::optional<Scene> scene = Scene::Build(*d, m_doc, e);
    ASSERT_TRUE(scene) << e.message;
    PictureWriter writer(scene->Width(), scene->Height());
    // Both pictures are converted to RGB32, so a difference in stored format or alpha does not
    // count as a difference in colour.
    const QImage actual =
        writer.Image([&](CDC& dc, QtPainterTarget& target) { scene->Paint(dc, target); })
            .convertToFormat(QImage::Format_RGB32);
    const QImage golden = QImage(PELMORA_SOURCE_DIR "/tests/diagram/substation.png")
                              .convertToFormat(QImage::Format_RGB32);
    // QImage reports a file it cannot load only by being null.
    ASSERT_FALSE(golden.isNull());
    // The sizes must match before the loop, which uses the reference's coordinates to read the
    // drawn picture.
    ASSERT_EQ(actual.size(), golden.size());
    // Differences are counted and reported once, since a check on each pixel could give thousands
    // of failures for one change.
    int nDiffering = 0;
    for (int y = 0; y < golden.height(); ++y)
        for (int x = 0; x < golden.width(); ++x)
            nDiffering += actual.pixel(x, y) != golden.pixel(x, y);
    if (nDiffering) {
        // Written only on a mismatch, to the current directory, so the drawn picture can be
        // compared with the reference by eye.
        actual.save("substation-actual.png");
        ADD_FAILURE() << nDiffering << " pixels differ from tests/diagram/substation.png; the "
                      << "picture drawn is in substation-actual.png beside the test";
    }
}

} // namespace
} // namespace pelmora::diagram
