// pelmora: inspect the library's files from the command line.
#include "Commands.h"

#include <pelmora/Pelmora.h>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: pelmora COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  colors FILE [--json]    print the table of a voltage-colour file\n"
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
    "  --version               show the library's version\n"
    "  --help                  show this help\n";

const char kColorsHelp[] =
    "usage: pelmora colors FILE.Fig [--json]\n"
    "       pelmora colors --from-json IN.json -o OUT.Fig\n"
    "       pelmora colors --preset default|safe -o OUT.Fig\n"
    "       pelmora colors --check FILE.Fig\n"
    "\n"
    "Prints the voltage table of a voltage-colour file: each range's limits in kV, its colour\n"
    "as #RRGGBB and as a COLORREF 0x00BBGGRR, its line width, then the DC and default\n"
    "colours; --json prints the same as JSON. --from-json writes a voltage-colour file from\n"
    "JSON of that shape (a range's colour from \"colorref\", or from \"color\" when it has\n"
    "none), so a table can be kept as text. --preset writes a bundled table: default, the\n"
    "example Pelmora.Fig, or safe, the same levels and widths in colours that colour-blind\n"
    "readers tell apart (Pelmora-safe.Fig). --check lists every pair of colours (ranges, DC\n"
    "and default) closer than CIEDE2000 10 in normal vision or under simulated protanopia,\n"
    "deuteranopia or tritanopia, and every colour under 3:1 contrast against white; exit\n"
    "status 1 when it finds any.\n"
    "Exit status: 0 done, 1 a file that cannot be read or written, 2 a usage error.\n";

const char kFiguresHelp[] =
    "usage: pelmora figures FILE.TXT [--json]\n"
    "\n"
    "Lists the figures of a symbol file by type code: name, rectangle, voltage range, the\n"
    "number of drawing records and the focus points; --json prints the same as JSON. Warns\n"
    "when the file holds no figure or looks like UTF-8 rather than GBK.\n"
    "Exit status: 0 done, 1 a file that cannot be loaded, 2 a usage error.\n";

bool AsksForHelp(int argc, char** argv) {
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        // The version block of the module as loaded, found through the framework's chain.
        const AFX_VERSIONINFO* pVersion = pelmora::AfxFindModuleVersion(pelmora::kModuleName);
        if (!pVersion) {
            std::fputs("pelmora: the library's version block is not reachable\n", stderr);
            return 1;
        }
        std::printf("pelmora %s\n", pelmora::AfxFormatVersion(pVersion->wFileVersion).GetString());
        return 0;
    }
    pelmora::tool::Args args(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "colors") == 0) {
        if (AsksForHelp(argc, argv))
            return std::fputs(kColorsHelp, stdout), 0;
        return pelmora::tool::RunColors(args);
    }
    if (std::strcmp(argv[1], "figures") == 0) {
        if (AsksForHelp(argc, argv))
            return std::fputs(kFiguresHelp, stdout), 0;
        return pelmora::tool::RunFigures(args);
    }
#ifdef PELMORA_TOOL_RENDER
    if (std::strcmp(argv[1], "render") == 0)
        return pelmora::tool::RunRender(args);
    if (std::strcmp(argv[1], "diagram") == 0)
        return pelmora::tool::RunDiagram(args);
    if (std::strcmp(argv[1], "network") == 0)
        return pelmora::tool::RunNetwork(args);
#endif
#ifdef PELMORA_TOOL_EDIT
    if (std::strcmp(argv[1], "edit") == 0)
        return pelmora::tool::RunEdit(args);
#endif
    std::fprintf(stderr, "pelmora: unknown command '%s'\n\n%s", argv[1], kUsage);
    return 2;
}
