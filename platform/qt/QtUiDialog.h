// QtUiDialog: the real window of one modal run of a framework dialog. It shows the windows
// that AfxCreateDialog built (their state stays with the framework's CWnd objects), follows
// every change the dialog's code makes to them, and turns what the user does into the messages
// a dialog of the original platform got: BN_CLICKED, EN_CHANGE, CBN_SELCHANGE, LBN_SELCHANGE,
// LBN_DBLCLK, IDCANCEL for Esc and the close box. The run ends when the dialog's code calls
// EndDialog.
#pragma once

#include "platform/WndState.h"

#include <QDialog>
#include <QEventLoop>
#include <QFont>

#include <functional>
#include <map>
#include <vector>

class CDialog;

namespace pelmora {

class QtUiDialog : public QDialog, public WndObserver {
public:
    // Builds the widgets over the dialog's windows, which must exist.
    QtUiDialog(CDialog& dlg, const QFont& font, QWidget* pParent);
    ~QtUiDialog() override;

    // Shows the dialog and runs until the dialog's code ends it; its result.
    int Run();

    // Runs a user's action through the framework: exceptions that the framework raises are
    // reported in a message box, and the run ends once the action has ended the dialog.
    void Deliver(const std::function<void()>& action);

    // The widget that shows the window; nullptr for windows of another dialog.
    QWidget* WidgetOf(HWND hWnd) const;
    HWND WindowOf(const QWidget* pWidget) const;
    const QFont& DialogFont() const { return m_font; }
    CDialog& Dialog() const { return m_dlg; }

    void WindowChanged(HWND hWnd) override;
    void WindowInvalidated(HWND hWnd, const RECT& rc, BOOL bErase) override;
    void WindowUpdate(HWND hWnd) override;
    void WindowDestroyed(HWND hWnd) override;
    void FocusChanged(HWND hWnd) override;

protected:
    // Esc: IDCANCEL, as the dialog's own code handles it.
    void reject() override;
    // Only the dialog's code ends the run.
    void accept() override {}
    void done(int) override {}
    // The close box: WM_CLOSE.
    void closeEvent(QCloseEvent* pEvent) override;
    // The framework's window rectangle follows the dialog's place on the screen.
    void moveEvent(QMoveEvent* pEvent) override;
    // A modal dialog holds the application while it is up: one that a window manager
    // minimises anyway (some keep the button whatever the hints say) comes straight back.
    void changeEvent(QEvent* pEvent) override;

private:
    // One control's widget and how it takes the control's text and state (none for a widget
    // that shows neither).
    struct Adapter {
        QWidget* pWidget;
        std::function<void(const WndState& st, const QString& text)> sync;
    };
    Adapter MakeStatic(HWND hWnd, const WndState& st);
    Adapter MakeButton(HWND hWnd, const WndState& st);
    Adapter MakeEdit(HWND hWnd, const WndState& st);
    Adapter MakeCombo(HWND hWnd, const WndState& st);
    Adapter MakeList(HWND hWnd, const WndState& st);
    Adapter MakeOther(HWND hWnd, const WndState& st);
    // The control's widget from the adapter of its kind.
    QWidget* MakeWidget(HWND hWnd);
    // The control that the mnemonic of label nLabel (in template order) focuses.
    QWidget* BuddyOf(const std::vector<HWND>& children, size_t nLabel) const;
    void Sync(HWND hWnd);
    // The dialog's caption, with the edited file's name and mark where it shows them.
    void ShowCaption(const WndState& st);
    void FollowQtFocus(QWidget* pNow);

    CDialog& m_dlg;
    QFont m_font;
    std::map<HWND, QWidget*> m_widgets;
    std::map<HWND, std::function<void(const WndState&, const QString&)>> m_syncs;
    QEventLoop m_loop;
    bool m_bSyncing = false;
    bool m_bNamesDocument = false;
};

} // namespace pelmora
