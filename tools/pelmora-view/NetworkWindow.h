// The viewer's window for a power-flow case: a host of the library that reads the case, lays
// it out through Graphviz, paints it coloured by the voltage table (asking about each level
// the table lacks through the UI backend, once), describes the bus under the mouse, finds a bus
// by number or name, and lets the user edit and save the colours in the library's own dialog.
#pragma once

#include "Case.h"
#include "Layout.h"
#include "Network.h"
#include "NetworkView.h"

#include <pelmora/Pelmora.h>

#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QLineEdit;

class NetworkWindow : public QMainWindow {
    Q_OBJECT
public:
    NetworkWindow();
    ~NetworkWindow() override;

    // Opens the case; the voltage-colour and symbol files come from the arguments when they
    // are given, else Pelmora.Fig and Figure.TXT beside the case (without a colour file the
    // table is empty and every level is in the default colour; without a symbol file the one
    // installed with the viewer draws it). False, after a message box, when the case cannot be
    // shown.
    bool OpenCase(const QString& path, const QString& colors = {}, const QString& figures = {});

    // The actions of the menus, for the tests and the screenshot script.
    void EditVoltageColors();
    void SaveColors();
    // Finds the bus by number or name and brings it to the middle; false when none matches.
    bool Find(const QString& text);
    bool Export(const QString& path);

    NetworkView* View() const { return m_pView; }
    QLineEdit* FindEdit() const { return m_pFind; }
    // The voltages no range covered when the case was opened (those asked about first).
    std::vector<float> MissingVoltages() const;

protected:
    // Closing asks first when the colours hold unsaved changes.
    void closeEvent(QCloseEvent* pEvent) override;

private:
    bool MayDropColors();
    void ShowModified();
    void OpenWithDialog();
    void ExportWithDialog();
    // Resolves the scene again at the same positions and repaints. A voltage no range covers
    // asks the user only when bAsk: each level is asked about once, when the case opens.
    bool Rebuild(bool bFit, bool bAsk);
    void Clear();
    void Error(const QString& text);

    NetworkView* m_pView;
    QLineEdit* m_pFind;
    std::optional<pelmora::network::Case> m_case;
    std::vector<pelmora::network::Point> m_at;
    std::optional<pelmora::network::NetworkScene> m_scene;
    std::unique_ptr<CVoltDoc> m_pDoc;
    QString m_casePath, m_colorsPath, m_figuresPath;
};
