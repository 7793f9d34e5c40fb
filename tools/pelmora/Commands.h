// The commands of the pelmora tool. Each takes its own arguments (after the command name),
// writes its result to standard output and returns the exit status.
#pragma once

#include "platform/headless/ConsoleBackend.h"
#ifdef PELMORA_TOOL_RENDER
#include "Page.h"
#include "platform/qt/PictureWriter.h"
#endif
#include "symbols/Figure.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::tool {

using Args = std::vector<std::string>;

int RunColors(const Args& args);
int RunFigures(const Args& args);
// Warns on stderr when the symbol file looks like UTF-8 text rather than GBK (its names would
// show garbled), and, with bEmpty, when the registry it filled holds no figure.
void WarnAboutSymbolFile(const std::string& file, bool bEmpty);

#ifdef PELMORA_TOOL_RENDER
// Only in a tool built with the Qt backend.
int RunRender(const Args& args);
int RunDiagram(const Args& args);
int RunNetwork(const Args& args);

// Starts Qt for drawing pictures only: offscreen unless a platform is named, with a private
// runtime folder when the environment names none. False when Qt cannot start.
bool StartQtForPictures();

// The picture's format from the output name: png, svg or pdf; for "-" (standard output) the
// format given, png by default. Empty when the name has none of the three.
std::string PictureFormat(const std::string& out, const std::string& format);
// Writes the picture to the file, or to standard output for "-". False with the reason.
bool WritePicture(const PictureWriter& writer, const std::string& out, const std::string& format,
                  const PictureWriter::DrawFunction& draw, std::string& error);
// A background option: a colour as ParseColorArgument reads it, or "transparent".
bool ParseBackground(const std::string& s, PictureWriter& writer);

// The options of a picture's paper, resolution and extent, which render and diagram share.
struct OutputOptions {
    std::optional<diagram::PageSetup> page; // --page: a PDF page of that size
    std::string date;                       // --date: the title block's date
    std::optional<int> dpi;                 // --dpi: a PNG at that resolution
    bool bCrop = false;                     // --crop: to the drawn content
};
constexpr int kMinDpi = 24;
constexpr int kMaxDpi = 2400;
constexpr long long kMaxOutputPixels = 64LL * 1024 * 1024;
// Their help, for the commands' usage texts.
constexpr const char kOutputHelp[] =
    "  --page A4|A3|A2[-landscape]  a PDF page of that size: the picture fitted inside\n"
    "                        10 mm margins above a title block (title, file, colour\n"
    "                        table, date), no stroke thinner than 0.13 mm\n"
    "  --date YYYY-MM-DD     the title block's date (default: SOURCE_DATE_EPOCH when set,\n"
    "                        else today, UTC)\n"
    "  --dpi N               a PNG at N dots per inch (the picture is laid out at 96): the\n"
    "                        original pixels, bigger, at multiples of 96, else --smooth\n"
    "  --crop                only the drawn content, without the empty paper around it\n";
// Takes args[i] when it is one of those options, and its value: 1 when taken, 0 when it is
// none of them, -1 when its value is wrong (with the reason).
int TakeOutputOption(const Args& args, size_t& i, OutputOptions& o, std::string& error);
// Whether the options suit the picture's format and the other options; the reason when not.
bool CheckOutputOptions(const OutputOptions& o, const std::string& format, bool bSmooth,
                        bool bBackground, std::string& error);

// A picture as the command draws it: its size in pixels, the scale of the target's mapping,
// smooth or exact, its background.
struct PictureFrame {
    int nWidth = 1;
    int nHeight = 1;
    int nScale = 1;
    bool bSmooth = false;
    COLORREF crBackground = 0xFFFFFF;
    bool bTransparent = false;
};
// The frame of a scene drawn nScale pixels a unit: vector files get vector shapes, a PNG keeps
// the original pixels unless bSmooth; the background option as the commands take it (empty
// for white).
PictureFrame SceneFrame(int nWidth, int nHeight, int nScale, bool bSmooth,
                        const std::string& format, const std::string& background);
// Writes the picture as the options say (cropped, at a resolution, on a page with the title
// block), to the file or to standard output for "-". False with the reason.
bool WriteOutput(const PictureFrame& frame, const OutputOptions& o, diagram::TitleBlock titleBlock,
                 const std::string& out, const std::string& format,
                 const PictureWriter::DrawFunction& draw, std::string& error);
#endif
// Only in a tool built with the Qt Widgets backend.
int RunEdit(const Args& args);

// Every registered figure with its type code, by type code ascending.
std::vector<std::pair<WORD, CFigure*>> FiguresByCode();

// A path from the command line (UTF-8) as the library's GBK path.
CString PathArgument(const std::string& utf8);

// A whole number from nMin to nMax, nothing else in the text.
bool ParseWhole(const std::string& s, long long nMin, long long nMax, long long& n);

// A colour as the tool prints it, #RRGGBB, or as a COLORREF 0x00BBGGRR in hexadecimal with
// 0x or in decimal.
bool ParseColorArgument(const std::string& s, COLORREF& cr);

// Flushes standard output at the end of a listing and tells whether everything reached it;
// false after a message on stderr (a full disk, a closed pipe), which the command reports
// with exit status 1.
bool FinishStandardOutput();

// Reads a whole regular file named on the command line (UTF-8) through the library's file
// layer, at most nMax bytes; false after a message on stderr naming the file and the cause.
bool ReadWholeFile(const std::string& file, size_t nMax, std::string& bytes);

// For -o -: false, after a usage message, when standard output is a terminal, which has no use
// for a file's bytes.
bool RefuseTerminal(const char* lpszCommand);

// The arguments FILE [--json] of a command. FALSE, after a usage message, when they are not.
bool ParseFileArguments(const char* lpszCommand, const Args& args, std::string& file, bool& bJson);

// The tool's messages on standard error: each is one line "pelmora: SUBJECT: message", the
// subject being the file it is about (FILE:LINE for one of its lines) or, for a usage error,
// the command. Usage errors return 2, the others 1.
int Message(const std::string& subject, const std::string& message);
int UsageError(const char* lpszCommand, const std::string& message);

// The console backend for the tool's commands: it gives each box the safe answer, as the
// console does, and keeps its text rather than printing it, so that the command's own line
// can quote it (Quoted) where it says what the box meant. Texts not taken are printed when it
// goes, as lines of the subject given.
class CountingConsole : public ConsoleBackend {
public:
    explicit CountingConsole(std::string subject)
        : m_subject(std::move(subject)), m_pPrevious(AfxSetUiBackend(this)) {}
    // Without a subject each box is printed at once as the console prints it, and only
    // counted.
    CountingConsole() : CountingConsole(std::string()) {}
    ~CountingConsole() override;
    int MessageBox(const CString& text, UINT nType) override;
    int Boxes() const { return m_nBoxes; }
    // The texts of the boxes shown and not yet taken, each in double quotes as it stands (in
    // UTF-8, its line breaks as spaces), separated by spaces; they count as taken.
    std::string Quoted();
    // ": " and Quoted() when a box was shown, else nothing.
    std::string Reason();
    // The texts not yet taken, each as Quoted() quotes it; they count as taken.
    std::vector<std::string> TakeTexts();

private:
    std::string m_subject;
    int m_nBoxes = 0;
    std::vector<std::string> m_texts;
    UiBackend* m_pPrevious;
};
} // namespace pelmora::tool
