// The Qt Widgets UI backend: message boxes as QMessageBox, dialogs as real modal QDialogs built
// from their templates, the wait cursor as Qt's override cursor. A host installs it once its
// QApplication exists; without it the library keeps the console backend.
#pragma once

#include "platform/UiBackend.h"

#include <QFont>
#include <QString>

#include <functional>

namespace pelmora {

class QtUiBackend : public UiBackend {
public:
    // The box's icon and buttons come from the MB_ style, its caption is the application's
    // display name; the answer is the button pressed (Esc gives No, or Cancel where there is one).
    int MessageBox(const CString& text, UINT nType) override;
    // Builds the dialog's windows (AfxCreateDialog), shows them as a modal QDialog over the
    // active window, and runs a nested event loop until the dialog's own code ends it.
    int RunModalDialog(CDialog& dlg) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // Measured on this screen: the scroll bar of the style, the template font's base units,
    // list rows and closed drop-down lists that fit that font.
    int SystemMetric(int nIndex) override;
    CSize DialogBaseUnits(const DialogTemplate& tmpl) override;
    int ListItemHeight(const DialogTemplate& tmpl) override;
    int ComboHeight(const DialogTemplate& tmpl) override;

    // The font a template names (its face, GBK, and its size in points); fontconfig picks an
    // installed CJK font where the face itself is missing.
    static QFont TemplateFont(const DialogTemplate& tmpl);

private:
    int m_nWaitDepth = 0;
};

// Installs the Qt Widgets backend for the process; call it once a QApplication exists. FALSE,
// with nothing installed, when there is no QApplication. Calling it again changes nothing.
// When the application goes, the console backend comes back.
BOOL InstallQtUiBackend();

// Names the file that the library's dialogs are editing for the user: a dialog that does not
// open over another of the library's dialogs shows the name after its caption, with Qt's
// modified mark while isModified answers true (asked again after every action of the user).
// An empty name, or no function, shows the captions alone.
void SetQtUiDocument(const QString& name, std::function<bool()> isModified);
// The title for a dialog's caption under that rule, and whether the file is modified now.
QString QtUiDocumentTitle(const QString& caption);
bool QtUiDocumentModified();

} // namespace pelmora
