// A Qt Widgets host on the installed package: the README's snippet, with a test timer that
// answers the windows with Esc, run offscreen.
#include <pelmora/Pelmora.h>
#include <pelmora/QtWidgets.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    // The test's part: Esc to every window that comes up, then the button's click.
    QTimer escape;
    int nAnswered = 0;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            auto* pDialog = qobject_cast<QDialog*>(w);
            if (pDialog && pDialog->isVisible()) {
                pDialog->reject();
                ++nAnswered;
            }
        }
    });

    // From the README:
    QApplication app(argc, argv);
    pelmora::InstallQtUiBackend(); // once the QApplication exists
    CVoltDoc doc;
    doc.OnOpenDocument(argc > 1 ? argv[1] : "Pelmora.Fig");
    QPushButton button("Voltage colours...");
    QObject::connect(&button, &QPushButton::clicked, [&] { doc.ShowVoltages(); });
    button.show();
    // (end of the README's part)

    escape.start(20);
    QTimer::singleShot(50, [&] {
        button.click();                                 // the dialog, left with Esc
        const COLORREF cr = doc.GetVoltageColor(13.8f); // the question, answered No
        app.exit(nAnswered == 2 && cr == doc.m_crDefColor && !doc.IsModified() ? 0 : 1);
    });
    const int rc = app.exec();
    std::printf("qtwidgets host: %d window(s) answered, exit %d\n", nAnswered, rc);
    return rc;
}
