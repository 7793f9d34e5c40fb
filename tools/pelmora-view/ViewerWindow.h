// The viewer's main window: a host of the library that opens a diagram with its voltage-colour
// file and its symbol file, shows it, and lets the user edit the colours in the library's own
// dialog, save them, reload the symbols and export the picture.
#pragma once

#include "Diagram.h"
#include "DiagramView.h"
#include "Scene.h"

#include <pelmora/Pelmora.h>

#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>

class QMenu;

class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    ViewerWindow();
    ~ViewerWindow() override;

    // Opens the diagram; the voltage-colour and symbol files come from the arguments when they
    // are given, else from the diagram (or the symbol file installed with the viewer, when the
    // diagram has none of its own beside it). False, after a message box, when it cannot be
    // shown.
    bool OpenDiagram(const QString& path, const QString& colors = {}, const QString& figures = {});

    // The actions of the menus, for the screenshot script and the tests.
    void EditVoltageColors();
    void SaveColors();
    void ReloadSymbols();
    // Writes the picture shown, in colour, or in print style (black on white, each voltage
    // level in a dash pattern of its own) as `pelmora diagram --style print` draws it.
    bool Export(const QString& path,
                pelmora::diagram::Style style = pelmora::diagram::Style::Colour);

protected:
    // Closing (the close box or Ctrl+Q) asks first when the colours hold unsaved changes.
    void closeEvent(QCloseEvent* pEvent) override;

private:
    // Whether the colour document may go: it has no unsaved changes, or the user saved them or
    // chose to discard them. False when the user cancelled or the save failed.
    bool MayDropColors();
    // The title's modified mark follows the colour document.
    void ShowModified();
    void OpenWithDialog();
    void ExportWithDialog(pelmora::diagram::Style style);
    // Resolves the scene again (after the table or the symbols changed) and repaints.
    bool Rebuild(bool bFit);
    // Shows nothing: the scene and the diagram go, and the colour document unless it is kept.
    void Clear(bool bKeepColors = false);
    void Error(const QString& text);
    void AddRecent(const QString& path);
    void FillRecentMenu();

    DiagramView* m_pView;
    QMenu* m_pRecent = nullptr;
    std::optional<pelmora::diagram::Diagram> m_diagram;
    std::optional<pelmora::diagram::Scene> m_scene;
    std::unique_ptr<CVoltDoc> m_pDoc;
    QString m_diagramPath, m_colorsPath, m_figuresPath;
};
