// pelmora: inspect the library's files from the command line.
#include "Commands.h"

#include <pelmora/Pelmora.h>

#include <cstdio>
#include <cstring>

namespace {

// Turns the first command-line word into a call: main answers the built-in words itself and looks
// any other up in kCommands, whose row supplies the function that gets the remaining arguments and
// returns the exit status. The help command goes through the same table by passing --help to the
// row it finds. The colour and figure commands are wrapped here so that a help request is answered
// before their own code runs, while the optional commands are called directly. The build switches
// that add lines to the usage text also add rows to the table, so the two must change together.
const char kUsage[] =
    "usage: pelmora COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  colors FILE [--json]    print the table of a voltage-colour file\n"
    "  colors --check FILE     what the table holds that the dialogs would refuse\n"
    "                          or set right\n"
    "  colors --from-json IN -o OUT\n"
    "                          a voltage-colour file from a table in JSON\n"
    "  figures FILE [--json]   list the figures of a symbol file\n"
    "  figures --check FILE    what reading the symbol file repairs or drops\n"
#ifdef PELMORA_TOOL_RENDER
    "  render FILE -o OUT      draw the figures of a symbol file as a PNG, SVG\n"
    "                          or PDF picture (render --help for the options)\n"
    "  diagram FILE.dia -o OUT  paint a single-line diagram coloured by voltage,\n"
    "                          with a legend (diagram --help for the options)\n"
    "  network CASE.m -o OUT   paint a power-flow case coloured by voltage, laid\n"
    "                          out by Graphviz (network --help for the options)\n"
#endif
#ifdef PELMORA_TOOL_EDIT
    "  edit FILE.Fig           edit a voltage-colour file in the library's dialog\n"
    "                          (needs a display)\n"
#endif
    "  help [COMMAND]          show this help, or the command's\n"
    "  --version               show the library's version\n"
    "  --help                  show this help\n"
    "\n"
    "Exit status: 0 done, 1 a file that cannot be read or written or a check that found\n"
    "something, 2 a usage error.\n";

// The width limit of 5 is typed into this text, so a change of g_nMaxWidth has to be carried over
// by hand.
const char kColorsHelp[] =
    "usage: pelmora colors FILE.Fig [--json]\n"
    "       pelmora colors --check FILE.Fig\n"
    "       pelmora colors --from-json IN.json -o OUT.Fig|-\n"
    "       pelmora colors --preset default|safe -o OUT.Fig\n"
    "\n"
    "Prints the voltage table of a voltage-colour file: each range's limits in kV, its colour\n"
    "as #RRGGBB and as a COLORREF 0x00BBGGRR, its line width, then the DC and default\n"
    "colours; --json prints the same as JSON.\n"
    "--check lists, as FILE: range N: ..., what the table holds that the dialogs would refuse\n"
    "or set right (limits that are not numbers or run the wrong way, overlapping ranges,\n"
    "widths outside 0 to 5, a range wider than the one above it), then every pair of colours\n"
    "(ranges, DC and default) closer than CIEDE2000 10 in normal vision or under simulated\n"
    "protanopia, deuteranopia or tritanopia, and every colour under 3:1 contrast against\n"
    "white.\n"
    "--from-json writes a voltage-colour file from JSON of the --json shape (a range's colour\n"
    "from \"colorref\", or from \"color\" when it has none), so a table can be kept as text.\n"
    "It refuses what the dialogs refuse (a lower limit above the upper, overlapping ranges,\n"
    "a width outside 0 to 5), names the field and writes nothing.\n"
    "--preset writes a bundled table: default, the example Pelmora.Fig, or safe, the same\n"
    "levels and widths in colours that colour-blind readers tell apart (Pelmora-safe.Fig).\n"
    "Exit status: 0 done, 1 a file that cannot be read or written, a table refused, or\n"
    "findings of --check, 2 a usage error.\n";

const char kFiguresHelp[] =
    "usage: pelmora figures FILE.TXT [--json]\n"
    "       pelmora figures --check FILE.TXT\n"
    "\n"
    "Lists the figures of a symbol file by type code: name, rectangle, voltage range, the\n"
    "number of drawing records and the focus points; --json prints the same as JSON. Warns\n"
    "when the file holds no figure or looks like UTF-8 rather than GBK.\n"
    "--check lists, as FILE:LINE: ..., what the library's reader would take otherwise than\n"
    "written, which it does silently.\n"
    "Exit status: 0 done, 1 a file that cannot be loaded or findings of --check, 2 a usage\n"
    "error.\n";

// Looks at every argument, not just the first, so "colors a.Fig -h" also counts as a request for
// help. An empty list gives false.
bool AsksForHelp(const pelmora::tool::Args& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h")
            return true;
    return false;
}

int RunColorsCommand(const pelmora::tool::Args& args) {
    // The comma expression prints the text, drops the result of fputs and returns 0.
    if (AsksForHelp(args))
        return std::fputs(kColorsHelp, stdout), 0;
    return pelmora::tool::RunColors(args);
}

// A help request wins over whatever else is given: with "figures a.TXT --help" RunFigures is not
// called and the file is not opened.
int RunFiguresCommand(const pelmora::tool::Args& args) {
    if (AsksForHelp(args))
        return std::fputs(kFiguresHelp, stdout), 0;
    return pelmora::tool::RunFigures(args);
}

// The commands; each answers --help itself.
struct Command {
    // Must be unique, since the search stops at the first match.
    const char* lpszName;
    // Receives the arguments after the command's name, without the name itself; its result becomes
    // the exit status of the process.
    int (*pRun)(const pelmora::tool::Args&);
};
// clang-format off
const Command kCommands[] = {
    {"colors", RunColorsCommand},
    {"figures", RunFiguresCommand},
#ifdef PELMORA_TOOL_RENDER
    {"render", pelmora::tool::RunRender},
    {"diagram", pelmora::tool::RunDiagram},
    {"network", pelmora::tool::RunNetwork},
#endif
#ifdef PELMORA_TOOL_EDIT
    {"edit", pelmora::tool::RunEdit},
#endif
};
// clang-format on

const Command* FindCommand(const char* lpszName) {
    // The match is exact and case-sensitive, so "Colors" finds nothing. The result points into the
    // constant table and is not to be freed.
    for (const Command& c : kCommands)
        if (std::strcmp(c.lpszName, lpszName) == 0)
            return &c;
    return nullptr;
}

int UnknownCommand(const char* lpszName) {
    // The usage text is passed as an argument rather than as the format, so a percent sign in it
    // would print as it stands.
    std::fprintf(stderr, "pelmora: %s: unknown command\n\n%s", lpszName, kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The count is tested first because argv[1] is null when no argument was given, and strcmp
    // must not receive it.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        // Help that was asked for is normal output with status 0; a missing command is a usage
        // error, which prints the same text to stderr and gives 2.
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        // The version block of the module as loaded, found through the framework's chain.
        const AFX_VERSIONINFO* pVersion = pelmora::AfxFindModuleVersion(pelmora::kModuleName);
        if (!pVersion)
            return pelmora::tool::Message("--version", "the library's version block is not "
                                                       "reachable");
        // The formatted string is a temporary that lives until the end of this statement, long
        // enough for printf to read it.
        std::printf("pelmora %s\n", pelmora::AfxFormatVersion(pVersion->wFileVersion).GetString());
        return 0;
    }
    // help [COMMAND]: this help, or the command's own, as COMMAND --help gives it.
    if (std::strcmp(argv[1], "help") == 0) {
        // The count includes the program and "help": 2 means no command was named, 3 names one,
        // and 4 or more is refused.
        if (argc == 2)
            return std::fputs(kUsage, stdout), 0;
        if (argc > 3)
            return pelmora::tool::UsageError("help", "takes one command at most");
        // Only table rows are found here, so "help help" ends as an unknown command with status 2.
        const Command* pCommand = FindCommand(argv[2]);
        return pCommand ? pCommand->pRun({"--help"}) : UnknownCommand(argv[2]);
    }
    const Command* pCommand = FindCommand(argv[1]);
    if (!pCommand)
        return UnknownCommand(argv[1]);
    // For "pelmora colors a.Fig --json" argc is 4 and the range holds "a.Fig" and "--json"; with
    // nothing after the command both ends meet and the list is empty.
    return pCommand->pRun(pelmora::tool::Args(argv + 2, argv + argc));
}
