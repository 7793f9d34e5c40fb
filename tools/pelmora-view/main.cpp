// pelmora-view: a diagram viewer, a host of the library on Qt Widgets.
//   pelmora-view [FILE.dia [--voltage-colors FILE.Fig] [--figures FILE.TXT]] [--edit-colors]
// --edit-colors opens the voltage colour dialog over the diagram once it is shown.
#include "ViewerWindow.h"

#include <pelmora/QtWidgets.h>

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString diagram, colors, figures;
    bool bEditColors = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--edit-colors") {
            bEditColors = true;
        } else if ((args[i] == "--voltage-colors" || args[i] == "--figures") &&
                   i + 1 < args.size()) {
            (args[i] == "--figures" ? figures : colors) = args[i + 1];
            ++i;
        } else if (!args[i].startsWith('-') && diagram.isEmpty()) {
            diagram = args[i];
        } else {
            std::fprintf(stderr, "usage: pelmora-view [FILE.dia [--voltage-colors FILE.Fig] "
                                 "[--figures FILE.TXT]] [--edit-colors]\n");
            return 2;
        }
    }
    // The library's message boxes and dialogs as real windows over the viewer.
    pelmora::InstallQtUiBackend();
    ViewerWindow window;
    window.show();
    if (!diagram.isEmpty() && window.OpenDiagram(diagram, colors, figures) && bEditColors)
        QTimer::singleShot(300, &window, &ViewerWindow::EditVoltageColors);
    return app.exec();
}
