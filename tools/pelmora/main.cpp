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
#ifdef PELMORA_TOOL_RENDER
    "  render FILE -o OUT      draw the figures of a symbol file as a PNG, SVG\n"
    "                          or PDF picture (render --help for the options)\n"
    "  diagram FILE.dia -o OUT  paint a single-line diagram coloured by voltage,\n"
    "                          with a legend (diagram --help for the options)\n"
#endif
    "  --help                  show this help\n";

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
    if (std::strcmp(argv[1], "colors") == 0)
        return pelmora::tool::RunColors(args);
    if (std::strcmp(argv[1], "figures") == 0)
        return pelmora::tool::RunFigures(args);
#ifdef PELMORA_TOOL_RENDER
    if (std::strcmp(argv[1], "render") == 0)
        return pelmora::tool::RunRender(args);
    if (std::strcmp(argv[1], "diagram") == 0)
        return pelmora::tool::RunDiagram(args);
#endif
    std::fprintf(stderr, "pelmora: unknown command '%s'\n\n%s", argv[1], kUsage);
    return 2;
}
