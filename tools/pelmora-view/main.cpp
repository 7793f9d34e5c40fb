// pelmora-view: a diagram and power-flow case viewer, a host of the library on Qt Widgets.
//   pelmora-view [FILE.dia|CASE.m [--voltage-colors FILE.Fig] [--figures FILE.TXT]]
//                [--edit-colors] [--find BUS]
// A file ending in .m is a MATPOWER case; --find brings its bus of that number or name to the
// middle. --edit-colors opens the voltage colour dialog over the picture once it is shown.
#include "NetworkWindow.h"
#include "ViewerWindow.h"

#include <pelmora/QtWidgets.h>

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "usage: pelmora-view [FILE.dia|CASE.m [--voltage-colors FILE.Fig] "
                      "[--figures FILE.TXT]] [--edit-colors] [--find BUS]\n";

} // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            std::fputs(
                "\nShows a single-line diagram, or a power-flow case (a file ending in .m),\n"
                "coloured by its voltage table; --edit-colors opens the voltage colour dialog\n"
                "once it is shown; --find brings a case's bus of that number or name to the\n"
                "middle. Without a Figure.TXT beside the file (or --figures) the symbol\n"
                "library installed with the viewer draws it.\n",
                stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            const AFX_VERSIONINFO* pVersion = pelmora::AfxFindModuleVersion(pelmora::kModuleName);
            std::printf("pelmora-view %s\n",
                        pVersion ? pelmora::AfxFormatVersion(pVersion->wFileVersion).GetString()
                                 : "(unknown)");
            return 0;
        }
    }
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString diagram, colors, figures, find;
    bool bEditColors = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--edit-colors") {
            bEditColors = true;
        } else if ((args[i] == "--voltage-colors" || args[i] == "--figures" ||
                    args[i] == "--find") &&
                   i + 1 < args.size()) {
            (args[i] == "--figures" ? figures : args[i] == "--find" ? find : colors) = args[i + 1];
            ++i;
        } else if (!args[i].startsWith('-') && diagram.isEmpty()) {
            diagram = args[i];
        } else {
            // As the tool says misuse: the argument, what is wrong with it, where the usage is.
            const QByteArray arg = args[i].toLocal8Bit();
            std::fprintf(stderr, "pelmora-view: %s: %s\n(pelmora-view --help for its usage)\n",
                         arg.constData(),
                         args[i] == "--voltage-colors" || args[i] == "--figures" ||
                                 args[i] == "--find"
                             ? "takes a value"
                         : args[i].startsWith('-') ? "not an option of the viewer"
                                                   : "a second file; give one diagram or case");
            return 2;
        }
    }
    // The library's message boxes and dialogs as real windows over the viewer.
    pelmora::InstallQtUiBackend();
    if (diagram.endsWith(QStringLiteral(".m"), Qt::CaseInsensitive)) {
        NetworkWindow window;
        window.show();
        if (window.OpenCase(diagram, colors, figures)) {
            if (!find.isEmpty())
                QTimer::singleShot(300, &window, [&window, find] { window.Find(find); });
            if (bEditColors)
                QTimer::singleShot(300, &window, &NetworkWindow::EditVoltageColors);
        }
        return app.exec();
    }
    ViewerWindow window;
    window.show();
    if (!diagram.isEmpty() && window.OpenDiagram(diagram, colors, figures) && bEditColors)
        QTimer::singleShot(300, &window, &ViewerWindow::EditVoltageColors);
    return app.exec();
}
