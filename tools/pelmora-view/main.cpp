// pelmora-view: a diagram viewer, a host of the library on Qt Widgets.
//   pelmora-view [FILE.dia [--voltage-colors FILE.Fig] [--figures FILE.TXT]]
#include "ViewerWindow.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString diagram, colors, figures;
    for (int i = 0; i < args.size(); ++i) {
        if ((args[i] == "--voltage-colors" || args[i] == "--figures") && i + 1 < args.size()) {
            (args[i] == "--figures" ? figures : colors) = args[i + 1];
            ++i;
        } else if (!args[i].startsWith('-') && diagram.isEmpty()) {
            diagram = args[i];
        } else {
            std::fprintf(stderr, "usage: pelmora-view [FILE.dia [--voltage-colors FILE.Fig] "
                                 "[--figures FILE.TXT]]\n");
            return 2;
        }
    }
    ViewerWindow window;
    window.show();
    if (!diagram.isEmpty())
        window.OpenDiagram(diagram, colors, figures);
    return app.exec();
}
