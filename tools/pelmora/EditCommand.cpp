// pelmora edit FILE.Fig: the voltage colour dialog on a file, in a window of its own.
#include "Commands.h"

#include <pelmora/Pelmora.h>
#include <pelmora/QtWidgets.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pelmora::tool {
namespace {

const char kEditUsage[] = "usage: pelmora edit FILE.Fig\n"
                          "\n"
                          "Opens the voltage colour dialog on FILE.Fig (a new table when the file\n"
                          "does not exist yet). Save writes the file; Close or Esc ends.\n"
                          "Needs a display (DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM).\n";

bool Set(const char* lpszName) {
    const char* p = std::getenv(lpszName);
    return p && *p;
}

} // namespace

int RunEdit(const Args& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kEditUsage, stdout);
        return 0;
    }
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::fputs(kEditUsage, stderr);
        return 2;
    }
    // Qt ends the process when it cannot reach a display; refuse first, with a reason.
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "pelmora edit: no display available (set DISPLAY, WAYLAND_DISPLAY "
                             "or QT_QPA_PLATFORM)\n");
        return 3;
    }
    static int argc = 1;
    static char name[] = "pelmora";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Pelmora"));
    InstallQtUiBackend();

    const std::string& file = args[0];
    const CString path = PathArgument(file);
    CVoltDoc doc;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        // A file that cannot be read has been reported in a box by now.
        if (!doc.OnOpenDocument(path)) {
            std::fprintf(stderr, "pelmora edit: cannot load '%s' as a voltage-colour file\n",
                         file.c_str());
            AfxSetUiBackend(nullptr);
            return 1;
        }
    } else {
        doc.OnNewDocument();
        doc.SetPathName(path, FALSE);
    }
    doc.ShowVoltages();
    if (doc.IsModified())
        std::fprintf(stderr, "pelmora edit: changes to '%s' were not saved\n", file.c_str());
    // The backend needs the application, which goes now.
    AfxSetUiBackend(nullptr);
    return 0;
}

} // namespace pelmora::tool
