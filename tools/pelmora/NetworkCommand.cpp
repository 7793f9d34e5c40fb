// pelmora network CASE.m -o OUT: a power-flow case painted as a host paints a network.
#include "Commands.h"

#include "Case.h"
#include "InstalledFiles.h"
#include "Layout.h"
#include "Network.h"

#include "platform/qt/PictureWriter.h"

#include <pelmora/Pelmora.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace pelmora::tool {
namespace {

// Printed to stderr when there are no arguments and, followed by kOutputHelp, to stdout for
// --help. The option names and defaults are repeated by hand from RunNetwork, so a change there
// needs one here.
const char kNetworkUsage[] =
    "usage: pelmora network CASE.m -o OUT.png|OUT.svg|OUT.pdf [options]\n"
    "\n"
    "Paints a MATPOWER case (version 2): each bus a bus bar in its base voltage's colour and\n"
    "width, lines, transformers turned along their branch with each winding in its side's\n"
    "colour, generators, loads and shunts, labels where there is room, a title and a legend\n"
    "of the levels. The layout is Graphviz's (neato, or sfdp for large networks) unless\n"
    "--layout gives the positions.\n"
    "  --voltage-colors FILE.Fig the voltage-colour file (default: Pelmora.Fig beside the\n"
    "                            case; without one every level is in the default colour)\n"
    "  --figures FILE.TXT        the symbol file (default: Figure.TXT beside the case, else\n"
    "                            the symbol library installed with the tool)\n"
    "  --layout FILE.csv         positions to draw at: bus,x,y rows, one per bus, in\n"
    "                            drawing units with y downward\n"
    "  --save-layout FILE.csv    writes the positions drawn at, in that form\n"
    "  --labels auto|all|none    bus names (numbers where a bus has none): where there is\n"
    "                            room (default), every one, or none\n"
    "  --style color|print       print: black on white, each voltage level's lines in a\n"
    "                            dash pattern of its own (bus bars solid, buses without a\n"
    "                            base voltage and out-of-service branches in patterns of\n"
    "                            their own), shown in the legend (default color)\n"
    "  --scale K                 pixels per drawing unit (default 1)\n"
    "  --smooth                  antialiased PNG instead of the original pixels\n"
    "  --background COLOUR       #RRGGBB, 0xBBGGRR or transparent (default white)\n"
    "  -o -                      the picture to standard output, as --format png|svg|pdf\n";

// Used both for the test of --scale and in its message, so the two stay in step.
constexpr int kMaxScale = 8;
// Rasters beyond this many pixels a side are refused before anything is drawn.
constexpr long long kMaxSide = 32767;

// Names the subcommand in one place for the refusals in RunNetwork, which return its result as
// their exit status.
int Usage(const std::string& message) {
    return UsageError("network", message);
}

} // namespace

// Works in stages: read the options, check them against each other, read the case and its
// positions, load colours and symbols, build the scene, then write. Options and inputs are checked
// first, so a mistyped option costs no layout run. Until the symbols are loaded a failure returns
// at once; from then on it is kept in nStatus, so that the end of the function is reached.
int RunNetwork(const Args& args) {
    if (args.empty()) {
        std::fputs(kNetworkUsage, stderr);
        return 2;
    }
    // Looked for before the options are read, so --help works even beside a wrong or incomplete
    // option.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::fputs(kNetworkUsage, stdout);
        std::fputs(kOutputHelp, stdout);
        return 0;
    }
    std::string file, out, figures, colors, format, background, layout, saveLayout;
    network::Labels labels = network::Labels::Auto;
    int nScale = 1;
    bool bSmooth = false;
    diagram::Style style = diagram::Style::Colour;
    OutputOptions output;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string why;
        // The shared output options are tried before this command's own. Zero means the argument
        // is not one of them, a negative result that it is wrong, with the reason in why.
        if (const int nTaken = TakeOutputOption(args, i, output, why); nTaken != 0) {
            if (nTaken < 0)
                return Usage(why);
            continue;
        }
        // Handled ahead of the test for a following value, since it takes none and may come last.
        if (a == "--smooth") {
            bSmooth = true;
            continue;
        }
        // Anything without a leading dash is the case file, and only one is accepted. The empty
        // test sends an empty argument here too; file then stays empty and the command ends with
        // "no case given".
        if (a.empty() || a[0] != '-') {
            if (!file.empty())
                return Usage("unexpected argument '" + a + "'");
            file = a;
            continue;
        }
        if (i + 1 >= args.size())
            return Usage("option '" + a + "' needs a value");
        // Takes the next argument whatever it looks like, which is how "-o -" gets its dash
        // without it being read as an option. An option given twice keeps the later value.
        const std::string& v = args[++i];
        if (a == "-o" || a == "--output") {
            out = v;
        } else if (a == "--figures") {
            figures = v;
        } else if (a == "--voltage-colors") {
            colors = v;
        } else if (a == "--layout") {
            layout = v;
        } else if (a == "--save-layout") {
            saveLayout = v;
        } else if (a == "--labels") {
            if (v == "auto")
                labels = network::Labels::Auto;
            else if (v == "all")
                labels = network::Labels::All;
            else if (v == "none")
                labels = network::Labels::None;
            else
                return Usage("--labels takes auto, all or none, not '" + v + "'");
        } else if (a == "--scale") {
            long long n;
            // The bounds make the narrowing to int below harmless.
            if (!ParseWhole(v, 1, kMaxScale, n))
                return Usage("--scale takes a whole number from 1 to " + std::to_string(kMaxScale) +
                             ", not '" + v + "'");
            nScale = int(n);
        } else if (a == "--style") {
            const std::optional<diagram::Style> parsed = diagram::ParseStyle(v);
            if (!parsed)
                return Usage("--style takes color or print, not '" + v + "'");
            style = *parsed;
        } else if (a == "--background") {
            // The one-pixel picture serves only to have the colour judged now, while the usage
            // message can still be given. The text itself is kept and handed to SceneFrame later.
            PictureWriter probe(1, 1);
            if (!ParseBackground(v, probe))
                return Usage("--background takes #RRGGBB, 0xBBGGRR or transparent, not '" + v +
                             "'");
            background = v;
        } else if (a == "--format") {
            if (v != "png" && v != "svg" && v != "pdf")
                return Usage("--format takes png, svg or pdf, not '" + v + "'");
            format = v;
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    if (file.empty())
        return Usage("no case given");
    // These checks wait until the loop is over because options may come in any order. An empty
    // string stands for "not given".
    if (style == diagram::Style::Print && !background.empty())
        return Usage("--style print paints on white; --background goes with --style color");
    if (out.empty())
        return Usage("no picture given: -o OUT.png, OUT.svg, OUT.pdf or -");
    if (!format.empty() && out != "-")
        return Usage("--format goes with -o - only; a file's name gives its format");
    // Settles the format once, from the file's name or from --format; the output checks, the frame
    // and the writer all work from this suffix.
    const std::string suffix = PictureFormat(out, format);
    if (suffix.empty())
        return Usage("'" + out + "': the picture's name must end in .png, .svg or .pdf");
    if (std::string why; !CheckOutputOptions(output, suffix, bSmooth, !background.empty(), why))
        return Usage(why);

    // A damaged case or layout stops here, before anything is drawn or written.
    std::string error;
    const std::optional<network::Case> c = network::ReadCaseFile(file, error);
    if (!c) {
        std::fprintf(stderr, "pelmora: %s\n", error.c_str());
        return 1;
    }
    // Both ways give positions for the buses of this case and leave their reason in error, so the
    // rest needn't know where the positions came from.
    std::optional<std::vector<network::Point>> at =
        layout.empty() ? network::LayOut(*c, network::Engine::Auto, error)
                       : network::ReadLayoutFile(layout, *c, error);
    if (!at) {
        // A layout that failed to compute is reported under the case's name. An error from reading
        // a layout file is printed as it came, like the case's own error above.
        return layout.empty() ? Message(file, error)
                              : (std::fprintf(stderr, "pelmora: %s\n", error.c_str()), 1);
    }
    bool bInstalledFigures = false;
    if (figures.empty()) {
        // The empty second argument says that a case names no symbol file, which leaves the
        // default name beside the case and then the installed library. A file given with --figures
        // skips this choice.
        SymbolFileChoice choice = ChooseSymbolFile(file, {}, AfxToUtf8(CFigure::GetDefFileName()));
        figures = std::move(choice.path);
        bInstalledFigures = choice.bInstalled;
    }
    bool bNoTable = false;
    if (colors.empty()) {
        colors = Beside(file, AfxToUtf8(CVoltDoc::GetDefFileName()));
        // Only a missing file of the default name is forgiven. One that is there but can't be read
        // fails below, and so does one given with --voltage-colors.
        bNoTable = !std::filesystem::exists(colors);
    }

    // Comes after the checks above, so a bad option, case or layout is reported without starting
    // the graphics.
    if (!StartQtForPictures())
        return Message("network", "cannot start Qt's graphics");
    CVoltDoc doc;
    if (bNoTable) {
        Message(file, "no voltage-colour file beside the case (give one with "
                      "--voltage-colors); every level is in the default colour");
    } else {
        CountingConsole console(colors);
        // A message box shown while loading counts as a failure even when the call itself reports
        // success. The console must be in place before the call to count it. The symbol file below
        // is treated the same way.
        if (!doc.OnOpenDocument(PathArgument(colors)) || console.Boxes() > 0)
            return Message(colors, "cannot read it as a voltage-colour file" + console.Reason());
    }
    if (bInstalledFigures)
        Message(file,
                InstalledSymbolsMessage("case", AfxToUtf8(CFigure::GetDefFileName()), figures));
    int nStatus = 0;
    {
        CountingConsole console(figures);
        // The loaded symbols belong to CFigure and not to a local object, so a failure here sets
        // nStatus instead of returning, and the symbols are still removed at the end.
        if (!CFigure::OpenFigureFile(PathArgument(figures), FALSE) || console.Boxes() > 0)
            nStatus = Message(figures, "cannot load it as a symbol file (give one with --figures)" +
                                           console.Reason());
    }
    if (nStatus == 0) {
        network::SplitTransformerWindings();
        // The document asks about each level no range covers while its countdown lasts; the
        // console prints the question and answers No.
        int nAsked;
        std::optional<network::NetworkScene> scene;
        {
            CountingConsole console;
            scene = network::NetworkScene::Build(*c, *at, doc, labels, style);
            // Taken before the console goes out of scope, as the count is needed below.
            nAsked = console.Boxes();
        }
        const std::vector<float>& missing = scene->MissingVoltages();
        // The console has already printed a question for the first nAsked levels, so only the rest
        // are reported here. With five missing levels and three questions, the loop prints the
        // fourth and fifth. This relies on the list being in the order of asking; the minimum
        // keeps the start within the list.
        for (size_t i = size_t(std::min<int>(nAsked, int(missing.size()))); i < missing.size(); ++i)
            std::fprintf(stderr,
                         "pelmora: %s: no range covers %g kV; drawn in the default colour\n",
                         colors.c_str(), double(missing[i]));
        for (const std::string& note : scene->Notes())
            Message(file, note);
        // The factor 1LL makes the products long long, so they can't overflow int. At scale 8, a
        // width of 4000 gives 32000 and passes, while 5000 gives 40000 and is refused. The test
        // holds for each format and comes before either file is written.
        if (1LL * scene->Width() * nScale > kMaxSide || 1LL * scene->Height() * nScale > kMaxSide)
            nStatus =
                Message(out, "the picture would be " + std::to_string(scene->Width() * nScale) +
                                 " x " + std::to_string(scene->Height() * nScale) +
                                 " pixels, more than " + std::to_string(kMaxSide) + " a side");
        // Saves the positions in use, whether computed or read. It comes before the picture, so a
        // layout that can't be saved stops the picture, while a picture that fails later leaves
        // the saved layout in place.
        if (nStatus == 0 && !saveLayout.empty() &&
            !network::WriteLayoutFile(saveLayout, *c, *at, error))
            nStatus = (std::fprintf(stderr, "pelmora: %s\n", error.c_str()), 1);
        if (nStatus == 0) {
            const PictureFrame frame =
                SceneFrame(scene->Width(), scene->Height(), nScale, bSmooth, suffix, background);
            // Joins name and title with a colon only when both are there: "case9" and "Nine buses"
            // give "case9: Nine buses", and either one alone stands without it.
            std::string title = c->name;
            if (!c->title.empty())
                title += (title.empty() ? "" : ": ") + c->title;
            // Shows file names without their folders. The colour file's place stays blank when
            // there was none, although colors still holds the path that was looked for.
            const diagram::TitleBlock titleBlock{
                title,
                std::filesystem::path(file).filename().string(),
                bNoTable ? std::string() : std::filesystem::path(colors).filename().string(),
                {}};
            std::string why;
            // WriteOutput supplies the device and target and the scene paints on them, so the
            // painting is the same for each format. The lambda refers to the scene, which outlives
            // the call.
            if (!WriteOutput(
                    frame, output, titleBlock, out, suffix,
                    [&](CDC& dc, QtPainterTarget& target) { scene->Paint(dc, target); }, why))
                nStatus = Message(out == "-" ? "standard output" : out, why);
        }
    }
    // Reached by success and by each failure since the symbols were loaded. An early return added
    // above would leave them in CFigure.
    CFigure::RemoveAllFigures();
    return nStatus;
}

} // namespace pelmora::tool
