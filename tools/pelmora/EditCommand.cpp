// pelmora edit FILE.Fig: the voltage colour dialog on a file, in a window of its own.
#include "Commands.h"
#include "EditSession.h"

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
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return UsageError("edit", args.empty() || args[0].empty()
                                      ? "give the voltage-colour file to edit"
                                  : args.size() > 1 ? "takes one voltage-colour file"
                                                    : "'" + args[0] + "' is not an option of edit");
    // Qt ends the process when it cannot reach a display; refuse first, with a reason.
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        Message("edit", "no display available (set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)");
        return 3;
    }
    static int argc = 1;
    static char name[] = "pelmora";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Pelmora"));
    InstallQtUiBackend();

    const std::string& file = args[0];
    // The dialog's title names the file, with Qt's mark while it holds unsaved changes.
    const QString title = QString::fromStdString(std::filesystem::path(file).filename().string());
    const EditOutcome outcome = EditVoltageFile(file, [&](CVoltDoc* pDoc) {
        if (pDoc)
            SetQtUiDocument(title, [pDoc] { return pDoc->IsModified() != FALSE; });
        else
            SetQtUiDocument(QString(), nullptr);
    });
    // The backend needs the application, which goes now.
    AfxSetUiBackend(nullptr);
    std::fprintf(stderr, "%s\n", EditNote(file, outcome).c_str());
    return EditStatus(outcome);
}

} // namespace pelmora::tool
