// pelmora diagram FILE.dia -o OUT: a single-line diagram painted as a host paints it.
#include "Commands.h"

#include "Diagram.h"
#include "InstalledFiles.h"
#include "Scene.h"

#include "platform/qt/PictureWriter.h"

#include <pelmora/Pelmora.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace pelmora::tool {
namespace {

const char kDiagramUsage[] =
    "usage: pelmora diagram FILE.dia -o OUT.png|OUT.svg|OUT.pdf [options]\n"
    "\n"
    "Paints the diagram with the figures of a symbol file, coloured by a voltage-colour file,\n"
    "with a title and a legend of the voltage table. SVG and PDF hold vector shapes.\n"
    "  --figures FILE.TXT        the symbol file (default: the diagram's figures line, else\n"
    "                            Figure.TXT beside the diagram, else the symbol library\n"
    "                            installed with the tool)\n"
    "  --voltage-colors FILE.Fig the voltage-colour file (default: the diagram's\n"
    "                            voltage-colors line, else Pelmora.Fig beside the diagram)\n"
    "  --style color|print       print: black on white, each voltage level in a dash\n"
    "                            pattern of its own, shown in the legend (default color)\n"
    "  --scale K                 pixels per diagram unit (default 1)\n"
    "  --smooth                  antialiased PNG instead of the original pixels\n"
    "  --background COLOUR       #RRGGBB, 0xBBGGRR or transparent (default white)\n"
    "  -o -                      the picture to standard output, as --format png|svg|pdf\n";

constexpr int kMaxScale = 8;

// Returns the usage status 2, so the checks below can return its result directly.
int Usage(const std::string& message) {
    return UsageError("diagram", message);
}

} // namespace

// Checks all the options first, then reads the diagram, the colour table and the symbols, and
// finally builds and writes the picture. Returns 2 for a usage error, 1 when reading, drawing or
// writing fails, and 0 otherwise, even when warnings were printed. The symbols go into CFigure's
// global registry, which is emptied at the end.
int RunDiagram(const Args& args) {
    if (args.empty()) {
        std::fputs(kDiagramUsage, stderr);
        return 2;
    }
    // Looked for in the whole list before any parsing, so --help wins even after a wrong option.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::fputs(kDiagramUsage, stdout);
        std::fputs(kOutputHelp, stdout);
        return 0;
    }
    std::string file, out, figures, colors, format, background;
    int nScale = 1;
    bool bSmooth = false;
    diagram::Style style = diagram::Style::Colour;
    OutputOptions output;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string why;
        // Takes i by reference so that it can step over the option's value; the loop's own ++i
        // then moves on to the next argument.
        if (const int nTaken = TakeOutputOption(args, i, output, why); nTaken != 0) {
            if (nTaken < 0)
                return Usage(why);
            continue;
        }
        // Has no value, so it must be handled before the test below that demands one.
        if (a == "--smooth") {
            bSmooth = true;
            continue;
        }
        if (a.empty() || a[0] != '-') {
            if (!file.empty())
                return Usage("unexpected argument '" + a + "'");
            file = a;
            continue;
        }
        if (i + 1 >= args.size())
            return Usage("option '" + a + "' needs a value");
        // The next argument is the value whatever it looks like. That lets "-o -" work, but
        // "--figures --smooth" names a file "--smooth".
        const std::string& v = args[++i];
        if (a == "-o" || a == "--output") {
            out = v;
        } else if (a == "--figures") {
            figures = v;
        } else if (a == "--voltage-colors") {
            colors = v;
        } else if (a == "--scale") {
            long long n;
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
            // The probe writer serves only to check the text while the options are read; the text
            // itself is kept and goes to SceneFrame later.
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
        return Usage("no diagram given");
    // Rules between options wait until the loop is over, so the order of the arguments does not
    // matter.
    if (style == diagram::Style::Print && !background.empty())
        return Usage("--style print paints on white; --background goes with --style color");

    if (out.empty())
        return Usage("no picture given: -o OUT.png, OUT.svg, OUT.pdf or -");
    if (!format.empty() && out != "-")
        return Usage("--format goes with -o - only; a file's name gives its format");
    // From here on suffix is the format to use, as format stays empty for a named file. "net.svg"
    // gives svg, "-" alone gives png, and "net.bmp" gives nothing and is refused.
    const std::string suffix = PictureFormat(out, format);
    if (suffix.empty())
        return Usage("'" + out + "': the picture's name must end in .png, .svg or .pdf");
    if (std::string why; !CheckOutputOptions(output, suffix, bSmooth, !background.empty(), why))
        return Usage(why);
    // RefuseTerminal has printed the usage message already, so only the status is left to return.
    if (out == "-" && !RefuseTerminal("diagram"))
        return 2;

    // A damaged diagram stops here, before anything is drawn or written.
    std::string error;
    const std::optional<diagram::Diagram> d = diagram::ReadDiagramFile(file, error);
    if (!d) {
        std::fprintf(stderr, "pelmora: %s\n", error.c_str());
        return 1;
    }
    bool bInstalledFigures = false;
    // An explicit --figures skips the choice, so the notice about installed symbols further down
    // cannot appear with it.
    if (figures.empty()) {
        SymbolFileChoice choice =
            ChooseSymbolFile(file, d->figures, AfxToUtf8(CFigure::GetDefFileName()));
        figures = std::move(choice.path);
        bInstalledFigures = choice.bInstalled;
    }
    // The option comes first, then the diagram's own line, then the library's default name; the
    // last two are resolved against the diagram's place.
    if (colors.empty())
        colors = Beside(file, d->voltageColors.empty() ? AfxToUtf8(CVoltDoc::GetDefFileName())
                                                       : d->voltageColors);

    if (!StartQtForPictures())
        return Message("diagram", "cannot start Qt's graphics");
    CVoltDoc doc;
    {
        // A box counts as failure even when the document reports success. Reason() takes the
        // texts, so the destructor does not print them a second time. The inner block restores the
        // previous backend before the next step.
        CountingConsole console(colors);
        if (!doc.OnOpenDocument(PathArgument(colors)) || console.Boxes() > 0)
            return Message(colors, "cannot read it as a voltage-colour file" + console.Reason());
    }
    // Only a notice: the status that Message returns is ignored and the run goes on.
    if (bInstalledFigures)
        Message(file,
                InstalledSymbolsMessage("diagram", AfxToUtf8(CFigure::GetDefFileName()), figures));
    // From here a failure sets nStatus instead of returning, because the registry may hold figures
    // and must be emptied at the end.
    int nStatus = 0;
    {
        CountingConsole console(figures);
        if (!CFigure::OpenFigureFile(PathArgument(figures), FALSE) || console.Boxes() > 0)
            nStatus = Message(figures, "cannot load it as a symbol file" + console.Reason());
    }
    if (nStatus == 0) {
        diagram::Error e;
        std::optional<diagram::Scene> scene;
        // The document asks about each voltage no range covers while its countdown lasts (the
        // console answers No); the questions come in the order of the voltages missing.
        std::vector<std::string> questions;
        // If the groups cannot be applied, the scene stays empty and the branch below reports e,
        // just as it does when Build fails.
        if (diagram::ApplyGroups(*d, e)) {
            CountingConsole console(colors);
            scene = diagram::Scene::Build(*d, doc, e, style);
            // Taken before the console goes, which would otherwise print each question as a line
            // of its own.
            questions = console.TakeTexts();
        }
        if (!scene) {
            std::fprintf(stderr, "pelmora: %s\n", diagram::FormatError(file, e).c_str());
            nStatus = 1;
        } else {
            // Each voltage missing from the table once, with the question the library asked
            // about it, if it asked.
            const std::vector<float>& missing = scene->MissingVoltages();
            // Questions are matched to voltages by position. With three voltages missing and one
            // question asked, only the first line quotes it. These lines are warnings and leave
            // the status at 0.
            for (size_t i = 0; i < missing.size(); ++i) {
                char szKv[32];
                // %g keeps six significant digits, so the float 0.4 prints as 0.4 without the
                // digits that widening to double brings out.
                std::snprintf(szKv, sizeof szKv, "%g", double(missing[i]));
                Message(colors, std::string("no range covers ") + szKv +
                                    " kV; drawn in the default colour" +
                                    (i < questions.size() ? ": " + questions[i] : ""));
            }
            const PictureFrame frame =
                SceneFrame(scene->Width(), scene->Height(), nScale, bSmooth, suffix, background);
            // Only the names go into the block: "grids/net.dia" shows as "net.dia". The last field
            // stays empty here, as the --date value travels in output.
            const diagram::TitleBlock titleBlock{d->title,
                                                 std::filesystem::path(file).filename().string(),
                                                 std::filesystem::path(colors).filename().string(),
                                                 {}};
            std::string why;
            if (!WriteOutput(
                    frame, output, titleBlock, out, suffix,
                    [&](CDC& dc, QtPainterTarget& target) { scene->Paint(dc, target); }, why))
                nStatus = Message(out == "-" ? "standard output" : out, why);
        }
    }
    // Reached by every path since the symbol file was opened, also after a failed load. The scene
    // belongs to the block above and is already destroyed.
    CFigure::RemoveAllFigures();
    return nStatus;
}

} // namespace pelmora::tool
