// pelmora render FILE -o OUT [options]: the figures of a symbol file as a picture.
#include "Commands.h"

#include "platform/Gbk.h"
#include "platform/qt/PictureWriter.h"
#include "symbols/Turn.h"

#include <pelmora/Pelmora.h>

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::tool {
namespace {

using namespace pelmora::figure;

// The defaults and ranges named in this text are typed by hand. A change to kSheetScale, to the
// scale default in RenderOne or to a check in ParseOptions has to be made here as well.
const char kRenderUsage[] =
    "usage: pelmora render FILE -o OUT.png|OUT.svg|OUT.pdf [options]\n"
    "\n"
    "       pelmora render --all FILE -o DIR [--format png|svg|pdf] [options]\n"
    "       pelmora render FILE --contact-sheet OUT.pdf [--page SIZE] [options]\n"
    "\n"
    "Without --code: a sheet of every figure with its code and name.\n"
    "  --all                 one picture per figure in the folder DIR (which must exist),\n"
    "                        named CODE.png, or CODE-NAME.png when the figure has a name\n"
    "                        (characters a file name cannot hold become _); --format\n"
    "                        gives their format (default png)\n"
    "  --contact-sheet F.pdf every figure with its code and name on pages (A4 unless\n"
    "                        --page says otherwise), each with the title block\n"
    "  --code N              one figure, by type code\n"
    "  --at X,Y              where its origin goes, in figure units from the top-left corner\n"
    "  --size WxH            the picture's size in pixels\n"
    "  --scale K             pixels per figure unit (1 for one figure, 3 for the sheet)\n"
    "  --color #RRGGBB       one colour for every part (default black); also 0xBBGGRR\n"
    "  --group-colors C0,C1  a colour per colour group\n"
    "  --kv V --voltage-colors FILE.Fig\n"
    "                        the colour that the voltage-colour file gives the voltage\n"
    "  --angle RADIANS       rotate by an angle\n"
    "  --turn N              rotate by a turn number (0 to 3: N half turns)\n"
    "  --background COLOUR   #RRGGBB, 0xBBGGRR or transparent (default white)\n"
    "  --style color|print   print: black figures and labels on white (default color;\n"
    "                        print excludes the colour and background options)\n"
    "  -o -                  the picture to standard output, as --format png|svg|pdf\n"
    "  --smooth              antialiased vector paths instead of the original pixels\n"
    "                        (always for .svg)\n";

// Both limits are needed: a picture of 16384 x 16384 keeps to the side limit but has 268,435,456
// pixels, four times kMaxPixels. At full width the height can be 4096 at most.
constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 64LL * 1024 * 1024;
constexpr int kMaxScale = 64;
constexpr int kMargin = 4;     // figure units around one figure
constexpr int kSheetScale = 3; // pixels per figure unit on the sheet

// Filled by ParseOptions, which also settles what belongs together. After it returns true, format
// is set and at least one of out and contactSheet is not empty. RunRender copies the whole struct
// for each figure of --all.
struct Options {
    std::string file;
    std::string out;
    // Without a value every figure is drawn. RenderOne reads it unchecked, so it must be set
    // before that call.
    std::optional<int> code;
    std::optional<std::pair<int, int>> at;
    std::optional<std::pair<int, int>> size;
    std::optional<int> scale;
    std::optional<COLORREF> color;
    std::vector<COLORREF> groupColors;
    std::optional<float> kv;
    std::string voltageColors;
    std::optional<double> angle;
    std::optional<int> turn;
    // Holds 0x00BBGGRR, red in the lowest byte. White is the default and may also be given, which
    // is why bBackground records separately whether the option was used.
    COLORREF background = 0xFFFFFF;
    bool bTransparent = false;
    bool bBackground = false;                    // --background given
    bool bPrint = false;                         // --style print
    bool bAll = false;                           // --all: one file per figure in the folder out
    std::string contactSheet;                    // --contact-sheet
    std::optional<diagram::PageSetup> sheetPage; // the contact sheet's --page
    OutputOptions output;
    // Stays empty until --format or, at the end of ParseOptions, the name of the picture fills it.
    std::string format;   // png, svg or pdf
    bool bSmooth = false; // --smooth, or a vector picture that takes it by default
};

// A usage error, said in the tool's way; false.
bool Usage(const std::string& message) {
    UsageError("render", message);
    return false;
}

// A problem with a file, said in the tool's way; false.
bool Fail(const std::string& subject, const std::string& message) {
    Message(subject, message);
    return false;
}

bool ParseInt(const std::string& s, long long nMin, long long nMax, long long& n) {
    return ParseWhole(s, nMin, nMax, n);
}

bool ParseColor(const std::string& s, COLORREF& cr) {
    return ParseColorArgument(s, cr);
}

// "A<sep>B" with both integers in range.
bool ParsePair(const std::string& s, char sep, long long nMin, long long nMax,
               std::pair<int, int>& pair) {
    // The text is cut at the first separator. The npos test has to come first, because i + 1 would
    // wrap to 0 and the second half would be the whole text. Both numbers are narrowed to int, so
    // callers must pass limits that fit one; pair changes only on success.
    const size_t i = s.find(sep);
    long long a, b;
    if (i == std::string::npos || !ParseInt(s.substr(0, i), nMin, nMax, a) ||
        !ParseInt(s.substr(i + 1), nMin, nMax, b))
        return false;
    pair = {int(a), int(b)};
    return true;
}

// Works in two passes: the loop reads each argument by itself, then the checks below compare the
// options with each other, so their order on the command line does not matter. A repeated option
// with a value replaces the earlier one, but a second file name is an error. Returns false after
// the message has been printed.
bool ParseOptions(const Args& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string why;
        // The shared options are tried first. When one takes a value, i has already moved on to
        // it, and continue steps past it.
        if (const int nTaken = TakeOutputOption(args, i, o.output, why); nTaken != 0) {
            if (nTaken < 0)
                return Usage(why);
            continue;
        }
        if (a == "--smooth") {
            o.bSmooth = true;
            continue;
        }
        if (a == "--all") {
            o.bAll = true;
            continue;
        }
        // A lone "-" starts with a dash and so is treated as an option here, not as the symbol
        // file.
        if (a.empty() || a[0] != '-') {
            if (!o.file.empty())
                return Usage("unexpected argument '" + a + "'");
            o.file = a;
            continue;
        }
        if (i + 1 >= args.size())
            return Usage("option '" + a + "' needs a value");
        // The next argument is taken as the value whatever it looks like, so "--at -5,3" works
        // although the value begins with a dash.
        const std::string& v = args[++i];
        long long n;
        if (a == "-o" || a == "--output") {
            o.out = v;
        } else if (a == "--contact-sheet") {
            o.contactSheet = v;
        } else if (a == "--code") {
            if (!ParseInt(v, 0, 65535, n))
                return Usage("--code takes a type code from 0 to 65535, not '" + v + "'");
            o.code = int(n);
        } else if (a == "--at") {
            std::pair<int, int> p;
            if (!ParsePair(v, ',', -1000000, 1000000, p))
                return Usage("--at takes X,Y in figure units, not '" + v + "'");
            o.at = p;
        } else if (a == "--size") {
            std::pair<int, int> p;
            if (!ParsePair(v, 'x', 1, kMaxSide, p) || (long long)p.first * p.second > kMaxPixels)
                return Usage("--size takes WxH in pixels, each from 1 to " +
                             std::to_string(kMaxSide) + " and " + std::to_string(kMaxPixels) +
                             " pixels at most, not '" + v + "'");
            o.size = p;
        } else if (a == "--scale") {
            if (!ParseInt(v, 1, kMaxScale, n))
                return Usage("--scale takes a whole number from 1 to " + std::to_string(kMaxScale) +
                             ", not '" + v + "'");
            o.scale = int(n);
        } else if (a == "--color") {
            COLORREF cr;
            if (!ParseColor(v, cr))
                return Usage("--color takes a colour #RRGGBB or 0xBBGGRR, not '" + v + "'");
            o.color = cr;
        } else if (a == "--group-colors") {
            // Cleared so that a second --group-colors replaces the first list and does not add to
            // it.
            o.groupColors.clear();
            size_t start = 0;
            for (;;) {
                const size_t end = v.find(',', start);
                COLORREF cr;
                // For the last item end is npos, and substr cuts the huge count down to the rest
                // of the text. In "#FF0000,#00FF00" the first item is characters 0 to 6, then
                // start becomes 8 and the remainder is the second item.
                const std::string item = v.substr(start, end - start);
                if (!ParseColor(item, cr))
                    return Usage("--group-colors takes colours #RRGGBB or 0xBBGGRR separated by "
                                 "commas, not '" +
                                 v + "'");
                o.groupColors.push_back(cr);
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
        } else if (a == "--kv") {
            // strtof sets errno on a range error but never resets it, so it is cleared first. The
            // empty text needs its own test: nothing is converted, *pEnd is already the final zero
            // and the value would pass as 0. The isfinite test turns away "inf" and "nan", which
            // strtof accepts.
            errno = 0;
            char* pEnd = nullptr;
            const float f = std::strtof(v.c_str(), &pEnd);
            if (v.empty() || errno != 0 || *pEnd != '\0' || !std::isfinite(f))
                return Usage("--kv takes a voltage in kV, not '" + v + "'");
            o.kv = f;
        } else if (a == "--voltage-colors") {
            o.voltageColors = v;
        } else if (a == "--angle") {
            // The same tests as for --kv, here in double.
            errno = 0;
            char* pEnd = nullptr;
            const double d = std::strtod(v.c_str(), &pEnd);
            if (v.empty() || errno != 0 || *pEnd != '\0' || !std::isfinite(d))
                return Usage("--angle takes an angle in radians, not '" + v + "'");
            o.angle = d;
        } else if (a == "--turn") {
            if (!ParseInt(v, 0, 3, n))
                return Usage("--turn takes a turn number from 0 to 3, not '" + v + "'");
            o.turn = int(n);
        } else if (a == "--style") {
            if (v != "color" && v != "print")
                return Usage("--style takes color or print, not '" + v + "'");
            o.bPrint = v == "print";
        } else if (a == "--background") {
            o.bBackground = true;
            // Set anew each time, so a colour given after "transparent" makes the background
            // opaque again.
            o.bTransparent = v == "transparent";
            if (!o.bTransparent && !ParseColor(v, o.background))
                return Usage("--background takes #RRGGBB, 0xBBGGRR or transparent, not '" + v +
                             "'");
        } else if (a == "--format") {
            if (v != "png" && v != "svg" && v != "pdf")
                return Usage("--format takes png, svg or pdf, not '" + v + "'");
            o.format = v;
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    if (o.file.empty())
        return Usage("no symbol file given");
    if (!o.contactSheet.empty()) {
        if (PictureFormat(o.contactSheet, "") != "pdf" || o.contactSheet == "-")
            return Usage("--contact-sheet takes a PDF file, not '" + o.contactSheet + "'");
        if (o.code)
            return Usage("--contact-sheet and --code exclude each other");
        // A page size is the contact sheet's; the other pictures are not on pages.
        o.sheetPage = o.output.page;
        // Taken out of output so that neither CheckOutputOptions nor WriteOutput applies it to the
        // -o picture. Otherwise "-o x.png --contact-sheet y.pdf --page A3" would be refused
        // because a PNG has no page.
        o.output.page.reset();
        if (o.bBackground)
            return Usage("the contact sheet prints on white paper; --background goes with -o");
    }
    // Only a contact sheet without --all can do without -o.
    if (o.out.empty() && (o.bAll || o.contactSheet.empty()))
        return Usage(o.bAll ? "--all needs -o DIR, the folder for the pictures"
                            : "no picture given: -o OUT.png, OUT.svg, OUT.pdf or -");
    if (o.bAll) {
        if (o.code)
            return Usage("--all and --code exclude each other");
        // Nothing here creates the folder, so a missing one is reported before any file is loaded.
        if (!QFileInfo(QString::fromStdString(o.out)).isDir())
            return Usage("--all writes into a folder; '" + o.out + "' is not one");
        if (o.format.empty())
            o.format = "png";
    } else if (!o.out.empty()) {
        if (!o.format.empty() && o.out != "-")
            return Usage("--format goes with -o - or --all only; a file's name gives its format");
        // From here on format is the real format of the -o picture: the suffix of its name, or for
        // "-" the value of --format with png as the default.
        o.format = PictureFormat(o.out, o.format);
        if (o.format.empty())
            return Usage("'" + o.out + "': the picture's name must end in .png, .svg or .pdf");
    } else {
        o.format = "pdf";
    }

    // A copy is checked, because some options belong to the contact sheet and would be refused for
    // the picture. The sheet's page has been moved away above, so a remaining date would look like
    // --date without --page; RenderSheet still reads it from output. With no -o picture there is
    // nothing to check, and the copy is emptied.
    OutputOptions checked = o.output;
    if (!o.contactSheet.empty())
        checked.date.clear();
    if (o.out.empty())
        checked = OutputOptions{};
    if (std::string why; !CheckOutputOptions(checked, o.format, o.bSmooth, o.bBackground, why))
        return Usage(why);
    // An SVG holds the shapes as paths, not as the pixels of one resolution.
    if (o.format == "svg")
        o.bSmooth = true;
    if (int(o.color.has_value()) + int(!o.groupColors.empty()) + int(o.kv.has_value()) > 1)
        return Usage("--color, --group-colors and --kv exclude each other");
    if (o.bPrint && (o.color || !o.groupColors.empty() || o.kv || o.bBackground))
        return Usage("--style print draws black on white; it excludes --color, --group-colors, "
                     "--kv and --background");
    // True when exactly one of the two was given: has_value() and the negated empty() differ only
    // then.
    if (o.kv.has_value() != !o.voltageColors.empty())
        return Usage("--kv and --voltage-colors go together");
    if (o.angle && o.turn)
        return Usage("--angle and --turn exclude each other");
    // This bars both options from --all as well, since --all never comes with --code.
    if (!o.code && (o.at || o.size))
        return Usage("--at and --size need --code");
    return true;
}

// The colours and the rotation of every Draw call, and the way they are passed.
struct Drawing {
    // Never empty after MakeDrawing, which Draw relies on when it reads colors[0].
    std::vector<COLORREF> colors;
    // Set for --group-colors only, even when the list holds a single colour.
    bool bArray = false; // the colour-array operations
    // ParseOptions lets at most one of angle and turn through. With neither, the figure is drawn
    // at angle 0.
    std::optional<double> angle;
    std::optional<int> turn;

    // A turn number is looked at first, and its call always takes the colours as an array, so a
    // single colour goes as a list of one. The turn is passed as an int and the angle as a double,
    // which keeps the two array calls apart.
    void Draw(CFigure& figure, CDC& dc, CPoint pos) {
        if (turn)
            figure.Draw(&dc, pos, colors.data(), int(colors.size()), *turn);
        else if (bArray)
            figure.Draw(&dc, pos, colors.data(), int(colors.size()), angle.value_or(0.0));
        else
            figure.Draw(&dc, pos, colors[0], angle.value_or(0.0));
    }

    // The angle that Draw turns by.
    double Angle() const { return turn ? TurnAngle(*turn) : angle.value_or(0.0); }

    // The bounding box of the figure's rectangle after the turn.
    void TurnedBox(const CRect& rc, double& left, double& top, double& right,
                   double& bottom) const {
        // The whole-number edges are handed out as doubles so that callers can halve them: edges 0
        // and 5 have their centre at 2.5, not 2.
        const CRect box = TurnRect(rc, Angle());
        left = box.left;
        top = box.top;
        right = box.right;
        bottom = box.bottom;
    }
};

// ParseOptions has ruled out mixed colour options, so at most one of the first three branches
// applies. Only --kv reads a file and can fail.
bool MakeDrawing(const Options& o, Drawing& d) {
    d.angle = o.angle;
    d.turn = o.turn;
    if (o.bPrint) {
        d.colors = {0x000000};
    } else if (!o.groupColors.empty()) {
        d.colors = o.groupColors;
        d.bArray = true;
    } else if (o.kv) {
        CVoltDoc doc;
        // Must exist before the document is opened, because it counts the message boxes raised in
        // the meantime. One box is enough to reject the file, even if OnOpenDocument returned
        // true.
        CountingConsole console(o.voltageColors);
        if (!doc.OnOpenDocument(PathArgument(o.voltageColors)) || console.Boxes() > 0)
            return Fail(o.voltageColors,
                        "cannot read it as a voltage-colour file" + console.Reason());
        // A voltage that no range covers asks the user; the console answers No and the
        // document gives its default colour.
        d.colors = {doc.GetVoltageColor(*o.kv)};
        // The count was 0 after loading, so a box now comes from the colour lookup. It is a
        // warning only, and the picture is still drawn. The %g format drops the digits a float
        // picks up as a double: 0.4 prints as 0.4.
        if (console.Boxes() > 0) {
            char szKv[32];
            std::snprintf(szKv, sizeof szKv, "%g", double(*o.kv));
            Message(o.voltageColors, std::string("no range covers ") + szKv +
                                         " kV; drawn in the default colour" + console.Reason());
        }
    } else {
        d.colors = {o.color.value_or(0x000000)};
    }
    return true;
}

// Callers set the size, and the scale where it matters; the background and smoothing are filled in
// here, in the function's own copy of the frame. The title block's date stays empty for
// WriteOutput to fill in.
bool Write(PictureFrame frame, const Options& o, const PictureWriter::DrawFunction& draw) {
    frame.bSmooth = o.bSmooth;
    frame.crBackground = o.background;
    frame.bTransparent = o.bTransparent;
    const diagram::TitleBlock titleBlock{
        QFileInfo(QString::fromStdString(o.file)).fileName().toStdString(),
        o.file,
        o.voltageColors,
        {}};
    std::string error;
    return WriteOutput(frame, o.output, titleBlock, o.out, o.format, draw, error) ||
           Fail(o.out == "-" ? "standard output" : o.out, error);
}

// Draws a single figure into o.out. The picture's size and the figure's position are worked out
// separately, so --at and --size can be given alone or together.
bool RenderOne(const Options& o, Drawing& d, CFigure& figure) {
    const int nScale = o.scale.value_or(1);
    const CRect rc = figure.GetFigureRect();
    double left, top, right, bottom;
    d.TurnedBox(rc, left, top, right, bottom);
    int nWidth, nHeight;
    if (o.size) {
        nWidth = o.size->first;
        nHeight = o.size->second;
    } else {
        // The turned rectangle with a margin around it; its right and bottom edges are
        // pixels too.
        const double w = (std::ceil(right) - std::floor(left) + 1 + 2 * kMargin) * nScale;
        const double h = (std::ceil(bottom) - std::floor(top) + 1 + 2 * kMargin) * nScale;
        if (w > kMaxSide || h > kMaxSide || w * h > double(kMaxPixels))
            return Fail(o.file, "figure " + std::to_string(*o.code) +
                                    " is too large for a picture at this scale; give --size");
        nWidth = int(w);
        nHeight = int(h);
    }
    // The position is in figure units, not pixels, because the frame's scale is applied when
    // drawing.
    CPoint pos;
    // An explicit origin wins over centring. Without --size it leaves the computed size alone, so
    // the figure may then lie partly outside the picture.
    if (o.at) {
        pos = CPoint(o.at->first, o.at->second);
    } else if (o.size) {
        // The turned rectangle's centre at the picture's centre.
        pos = CPoint(int(std::floor(nWidth / (2.0 * nScale) - (left + right) / 2)),
                     int(std::floor(nHeight / (2.0 * nScale) - (top + bottom) / 2)));
    } else {
        // Moves the box's top-left corner to the margin: with left = -10 the origin goes to 4 + 10
        // = 14, and the box starts at 4.
        pos = CPoint(kMargin - int(std::floor(left)), kMargin - int(std::floor(top)));
    }
    PictureFrame frame;
    frame.nWidth = nWidth;
    frame.nHeight = nHeight;
    frame.nScale = nScale;
    return Write(frame, o, [&](CDC& dc, QtPainterTarget&) { d.Draw(figure, dc, pos); });
}

// A grid of every figure, each drawn in a cell of the largest figure's size with its code and
// name centred under it: one picture, or with bContactSheet the pages of the contact sheet.
bool RenderSheet(const Options& o, Drawing& d, const std::vector<CFigure*>& figures,
                 bool bContactSheet) {
    const int nScale = o.scale.value_or(kSheetScale);
    constexpr int kLabelHeight = 14; // pixels of the labels' font
    constexpr int kPad = 12;         // pixels around a figure and its label

    struct Cell {
        CFigure* pFigure;
        CString label;
        // Measured from the figure's own origin, so drawing at minus this point puts the centre at
        // zero.
        double cx, cy; // the centre of the turned rectangle, figure units
    };
    std::vector<Cell> cells;
    double maxW = 0, maxH = 0;
    for (CFigure* pFigure : figures) {
        double left, top, right, bottom;
        d.TurnedBox(pFigure->GetFigureRect(), left, top, right, bottom);
        // The right and bottom edges are drawn too, hence the + 1. The largest width and the
        // largest height may come from different figures.
        maxW = std::max(maxW, right - left + 1);
        maxH = std::max(maxH, bottom - top + 1);
        CString label;
        label.Format("%u ", unsigned(pFigure->m_wType));
        label += pFigure->GetBlockName();
        cells.push_back(Cell{pFigure, label, (left + right) / 2, (top + bottom) / 2});
    }

    // The labels' widths, measured with the font they are drawn in.
    int nLabelWidth = 0;
    {
        // Measuring needs a painter on some image; nothing is drawn on this one.
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        QtPainterTarget target(&painter);
        // Family and height have to match the SetFont call in drawCells, or the labels may be
        // wider than the cells planned for them.
        target.SetFont(target.Font().family(), kLabelHeight);
        for (const Cell& c : cells)
            nLabelWidth = std::max<int>(nLabelWidth, target.TextExtent(c.label).cx);
    }
    const double cellW = std::max(maxW * nScale, double(nLabelWidth)) + 2 * kPad;
    // The three pads lie above the figure, between it and the label, and below the label. With
    // maxW 40, maxH 20, scale 3 and labels up to 90 pixels, a cell is 120 + 24 = 144 wide and 60 +
    // 14 + 36 = 110 high.
    const double cellH = maxH * nScale + kLabelHeight + 3 * kPad;
    // The factor 1.5 makes the grid have more columns than rows: 24 figures give sqrt(36) = 6
    // columns and 4 rows. From 67 figures on the limit of 10 columns holds and only the rows grow.
    // The list must not be empty, which RunRender has checked.
    const int nColumns = std::clamp(int(std::ceil(std::sqrt(double(cells.size()) * 1.5))), 1, 10);
    const int nRows = int((cells.size() + size_t(nColumns) - 1) / size_t(nColumns));
    const double w = cellW * nColumns, h = cellH * nRows;
    if (w > kMaxSide || h > kMaxSide || w * h > double(kMaxPixels))
        return Fail(o.file, "the sheet is too large at this scale; give a smaller --scale");

    PictureFrame frame;
    // These are final pixels. The frame's nScale is not set, because every cell applies nScale
    // through its own mapping.
    frame.nWidth = int(w);
    frame.nHeight = int(h);
    // Labels in a colour that stands out from the background.
    const COLORREF crLabel =
        GetRValue(o.background) + GetGValue(o.background) + GetBValue(o.background) > 384
            ? 0x000000
            : 0xFFFFFF;
    // The cells from first on, count of them, in rows of nCols.
    auto drawCells = [&](size_t first, size_t count, int nCols) {
        // The three numbers are copied because they are parameters of drawCells and are gone when
        // the inner function runs. The rest is held by reference to RenderSheet's locals, so the
        // returned function must not outlive this call.
        return [&, first, count, nCols](CDC& dc, QtPainterTarget& target) {
            // Read before any figure is drawn, so all labels use the family the target started
            // with.
            const QString family = target.Font().family();
            for (size_t i = first; i < first + count; ++i) {
                const Cell& c = cells[i];
                // Positions count from first, so every page begins at its top-left corner: with
                // first = 12 and 4 columns, figure 17 is the sixth cell, in column 1 and row 1,
                // both counted from 0. The cell size is multiplied before it is cut to int, which
                // keeps rounding errors from adding up along a row.
                const int x0 = int(double((i - first) % size_t(nCols)) * cellW);
                const int y0 = int(double((i - first) / size_t(nCols)) * cellH);
                // The figure: its turned rectangle's centre at the centre of its room.
                const int cx = x0 + int(cellW / 2), cy = y0 + kPad + int(maxH * nScale / 2);
                // Makes the middle of the figure's room the origin, with nScale pixels to a unit.
                // The figure is then placed by minus its own centre.
                target.SetMapping(QPoint(cx, cy), nScale);
                CPoint pos(int(std::lround(-c.cx)), int(std::lround(-c.cy)));
                d.Draw(*c.pFigure, dc, pos);
                // The label under it, in device pixels.
                target.SetMapping(QPoint(0, 0), 1);
                // Font and text settings are made for each cell, so a label does not depend on
                // what the figure before it left in the device context.
                target.SetFont(family, kLabelHeight);
                dc.SetBkMode(TRANSPARENT);
                // The label is black when the background's three channels add up to more than 384,
                // about half of 765. The grey #808080 adds up to exactly 384 and gets white
                // labels.
                dc.SetTextColor(crLabel);
                dc.SetTextAlign(TA_CENTER | TA_TOP);
                dc.TextOut(cx, y0 + 2 * kPad + int(maxH * nScale), c.label);
            }
        };
    };
    if (!bContactSheet)
        return Write(frame, o, drawCells(0, cells.size(), nColumns));

    // As many rows of cells on a page as its drawing area holds at the width of its columns.
    diagram::PageSetup setup = o.sheetPage.value_or(diagram::PageSetup{});
    setup.titleBlock = diagram::TitleBlock{
        QFileInfo(QString::fromStdString(o.file)).fileName().toStdString(), o.file, o.voltageColors,
        o.output.date.empty() ? diagram::TitleDate() : o.output.date};
    // QPageSize gives the upright size, 210 x 297 mm for A4, so a landscape page needs the sides
    // exchanged.
    QSizeF paper = QPageSize(setup.size).size(QPageSize::Millimeter);
    if (setup.bLandscape)
        paper.transpose();
    const double areaW = paper.width() - 2 * diagram::kPageMarginMm;
    const double areaH = paper.height() - 2 * diagram::kPageMarginMm - diagram::kTitleBlockMm;
    // With fewer figures than columns the grid shrinks to their number, so no empty columns take
    // up width.
    const int nCols = std::min<int>(setup.bLandscape ? 6 : 4, int(cells.size()));
    // The columns span the page's width, which fixes the scale; the page's height in cell pixels
    // is then areaH / areaW times the grid's width. With an area of 180 x 240 mm and 4 columns of
    // 144 x 110 pixels, 240 / 180 * 576 / 110 = 6.98 gives 6 rows. At least one row is kept, since
    // with none the loop below would never advance.
    const int nRowsOnPage = std::max(1, int(areaH / areaW * nCols * cellW / cellH));
    const size_t nPerPage = size_t(nCols) * size_t(nRowsOnPage);
    std::vector<diagram::PagePicture> pages;
    for (size_t first = 0; first < cells.size(); first += nPerPage) {
        const size_t count = std::min(nPerPage, cells.size() - first);
        // Each page has the full height of nRowsOnPage rows, also a last page with fewer figures,
        // so that its cells come out the same size as on the others. The scale is 1 because the
        // cells apply nScale themselves.
        pages.push_back(diagram::PagePicture{int(nCols * cellW), int(nRowsOnPage * cellH), 1,
                                             QRect(), drawCells(first, count, nCols)});
    }
    QString why;
    return diagram::WritePdfPages(QString::fromStdString(o.contactSheet), setup, pages, &why) ||
           Fail(o.contactSheet, why.toStdString());
}

// A figure's file in the catalogue: CODE.EXT, or CODE-NAME.EXT with the characters that a file
// name cannot hold, or that shells and other systems take specially, made _.
std::string CatalogueName(WORD wCode, const CString& name, const std::string& ext) {
    // The code comes first and always appears. A name that cannot be converted from GBK counts as
    // empty and leaves just the code.
    std::string file = std::to_string(wCode);
    const std::string utf8 = GbkToUtf8(std::string_view(name.GetString(), size_t(name.GetLength())))
                                 .value_or(std::string());
    std::string clean;
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Works byte by byte, which is enough for UTF-8: the bytes of characters outside ASCII are
        // 0x80 or higher and match nothing in the list. The control test must come before strchr,
        // which would also find the zero byte at the list's end. Code 12 named "A/B 1" becomes
        // "12-A_B_1.png".
        clean += c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>| \t", ch) ? '_' : ch;
    }
    // Within the name limit of common file systems, cut where a character begins.
    constexpr size_t kMaxName = 200;
    if (clean.size() > kMaxName) {
        size_t n = kMaxName;
        // Bytes of the form 10xxxxxx continue a character, so n moves back to the byte that starts
        // it. In a name of three-byte characters, byte 200 is the third byte of the one starting
        // at 198, and the cut falls there.
        while (n > 0 && (static_cast<unsigned char>(clean[n]) & 0xC0) == 0x80)
            --n;
        clean.resize(n);
    }
    if (!clean.empty())
        file += "-" + clean;
    return file + "." + ext;
}

} // namespace

// Returns 2 for a command line it cannot use, before any file is loaded, and 0 when everything was
// drawn. The figures live in CFigure's shared store, not in a local object, so after the load
// begins every path has to reach RemoveAllFigures at the end.
int RunRender(const Args& args) {
    if (args.empty()) {
        std::fputs(kRenderUsage, stderr);
        return 2;
    }
    // Looked for before parsing, so --help works anywhere on the line, even next to options that
    // are incomplete or wrong.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::fputs(kRenderUsage, stdout);
        std::fputs(kOutputHelp, stdout);
        return 0;
    }
    Options o;
    if (!ParseOptions(args, o))
        return 2;
    // Asked before the files are read, so a refusal comes at once.
    if (o.out == "-" && !RefuseTerminal("render"))
        return 2;
    // The tool draws pictures only: it never needs a display.
    if (!StartQtForPictures())
        return Message("render", "cannot start Qt's graphics");
    // The colours are settled before the symbol file is opened, so this early return leaves no
    // figures behind.
    Drawing d;
    if (!MakeDrawing(o, d))
        return 1;

    int nStatus = 0;
    {
        // The inner block ends this console's life right after loading, so it counts only the
        // boxes that the load raises.
        CountingConsole console(o.file);
        // Without the summary every box reports a problem with the file.
        if (!CFigure::OpenFigureFile(PathArgument(o.file), FALSE) || console.Boxes() > 0)
            nStatus = Message(o.file, "cannot load it as a symbol file" + console.Reason());
    }
    if (nStatus == 0) {
        WarnAboutSymbolFile(o.file, false);
        // Holds plain pointers to the loaded figures, in the order of FiguresByCode. They must not
        // be used after RemoveAllFigures.
        std::vector<CFigure*> figures;
        for (const auto& entry : FiguresByCode())
            figures.push_back(entry.second);
        if (o.code) {
            auto it = std::find_if(figures.begin(), figures.end(),
                                   [&](CFigure* p) { return p->m_wType == *o.code; });
            if (it == figures.end()) {
                nStatus = Message(o.file, "no figure with code " + std::to_string(*o.code));
            } else if (!RenderOne(o, d, **it)) {
                nStatus = 1;
            }
        } else if (figures.empty()) {
            nStatus = Message(o.file, "it holds no figures");
        } else if (o.bAll) {
            for (CFigure* pFigure : figures) {
                // RenderOne takes the code and the output path from its options, so each figure
                // gets its own copy with both filled in. A figure that fails sets the status to 1,
                // and the loop goes on with the others.
                Options one = o;
                one.code = pFigure->m_wType;
                one.out = (std::filesystem::path(o.out) /
                           CatalogueName(pFigure->m_wType, pFigure->GetBlockName(), o.format))
                              .string();
                if (!RenderOne(one, d, *pFigure))
                    nStatus = 1;
            }
        } else if (!o.out.empty() && !RenderSheet(o, d, figures, false)) {
            nStatus = 1;
        }
        // The contact sheet comes on top of the -o picture or the --all files, and only if those
        // succeeded. It never follows --code, which ParseOptions refuses together with it.
        if (nStatus == 0 && !figures.empty() && !o.contactSheet.empty() &&
            !RenderSheet(o, d, figures, true))
            nStatus = 1;
    }
    // Also reached after a failed load, so figures read before the failure are removed too.
    CFigure::RemoveAllFigures();
    return nStatus;
}

} // namespace pelmora::tool
