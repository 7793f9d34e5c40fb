// The scripted backend, for tests of the library and of hosts: a test queues what a user would
// do, in order, and reads back what was shown. Every message box and dialog takes the next
// queued step; one that finds no fitting step fails the test through the failure handler.
// Inside a dialog's script, a DialogDriver acts on the dialog's controls as a user would.
#pragma once

#include "platform/Rect.h"
#include "platform/UiBackend.h"
#include "platform/headless/RecordingTarget.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

struct ShownMessageBox {
    std::string text; // UTF-8
    UINT nType;
    int nAnswer;
};

class ScriptedBackend : public UiBackend {
public:
    // Acts on a dialog whose controls exist and whose OnInitDialog has run. A script that
    // leaves the dialog open is ended as with Esc; its windows go when the run ends. A dialog
    // or message box that the script opens (through a click) takes the next queued step, at
    // once, inside the click.
    using DialogScript = std::function<void(CDialog&)>;
    using FailureHandler = std::function<void(const std::string&)>;

    // Installs itself as the process's backend; the destructor puts the previous one back and
    // reports steps that were never used.
    ScriptedBackend();
    ~ScriptedBackend() override;
    ScriptedBackend(const ScriptedBackend&) = delete;
    ScriptedBackend& operator=(const ScriptedBackend&) = delete;

    // The next message box is answered with nAnswer; when given, its UTF-8 text and its
    // style must be these, and whileShown runs while the box is up (to look at what the
    // caller has done before it asked).
    ScriptedBackend& AnswerMessageBox(int nAnswer, std::optional<std::string> text = std::nullopt,
                                      std::optional<UINT> nType = std::nullopt,
                                      std::function<void()> whileShown = nullptr);
    // The next dialog must come from template nIDTemplate and is driven by the script.
    ScriptedBackend& RunDialog(UINT nIDTemplate, DialogScript script);

    // What was shown, in order.
    const std::vector<ShownMessageBox>& MessageBoxes() const { return m_boxes; }
    const std::vector<UINT>& Dialogs() const { return m_dialogs; }
    int PendingSteps() const { return int(m_steps.size()); }
    // How often the wait cursor was shown, and how many showings are not yet ended.
    int WaitCursorShown() const { return m_nWaitShown; }
    int WaitCursorDepth() const { return m_nWaitDepth; }
    void Clear();

    // Called with a description of every failure. The default prints it and aborts.
    void SetFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }

    int MessageBox(const CString& text, UINT nType) override;
    int RunModalDialog(CDialog& dlg) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    friend class DialogDriver;
    struct Step {
        bool bDialog;
        int nAnswer;
        std::optional<std::string> text;
        std::optional<UINT> nType;
        UINT nIDTemplate;
        DialogScript script;
        std::function<void()> whileShown;
    };
    void Fail(const std::string& what);

    std::deque<Step> m_steps;
    std::vector<ShownMessageBox> m_boxes;
    std::vector<UINT> m_dialogs;
    int m_nWaitShown = 0;
    int m_nWaitDepth = 0;
    FailureHandler m_onFailure;
    UiBackend* m_pPrevious;
};

// Drives a dialog of a script as a user would, through its windows: every action arrives as
// the messages a real dialog would get (through UserInput.h, as the Qt backend's do), so the
// dialog's message map, its overrides and its controls' own behaviour all take part. Acting on a
// control that is missing, disabled or hidden, or on a dialog that has ended, fails through the
// scripted backend in force (or prints and aborts when none is).
class DialogDriver {
public:
    explicit DialogDriver(CDialog& dlg);

    // A button click: BN_CLICKED through the dialog's message map (IDOK and IDCANCEL
    // included); an automatic check box toggles first.
    void Click(int nID);
    // Replaces an edit's text (UTF-8), then EN_CHANGE.
    void Type(int nID, const std::string& text);
    // Selects a combo box item by index, or by its UTF-8 text, then CBN_SELCHANGE.
    void PickComboItem(int nID, int nIndex);
    void PickComboItem(int nID, const std::string& text);
    // As if the user chose the colour in a colour picker's chooser.
    void ChooseColor(int nID, COLORREF crColor);
    // Focuses the list and selects the row, then LBN_SELCHANGE (lists with LBS_NOTIFY).
    void SelectRow(int nID, int nRow);
    // Selects the row as above, then LBN_DBLCLK.
    void DoubleClickRow(int nID, int nRow);
    // Enter: the default push button's command (IDOK when there is none).
    void PressEnter();
    // Esc: IDCANCEL.
    void PressEscape();
    // The close box: WM_CLOSE.
    void Close();

    std::string Text(int nID) const; // UTF-8
    bool IsEnabled(int nID) const;
    bool IsChecked(int nID) const;
    bool IsVisible(int nID) const;
    std::vector<std::string> ComboItems(int nID) const;
    int ComboSelection(int nID) const;
    int ListCount(int nID) const;
    int ListSelection(int nID) const;
    ULONG_PTR ListItemData(int nID, int nRow) const;
    // The row's DrawItem through a device context over a recording target, with the state
    // bits the list gives it.
    std::vector<DrawCall> PaintRow(int nID, int nRow) const;
    // An owner-drawn button's DrawItem, likewise.
    std::vector<DrawCall> PaintButton(int nID) const;
    CRect WindowRect(int nID) const; // screen coordinates
    CRect ClientRect(int nID) const;
    std::string Caption() const; // UTF-8
    CDialog& Dialog() const { return m_dlg; }

private:
    // The control's window; fails and gives nullptr when there is none.
    HWND Control(int nID) const;
    // The control's window when a user could act on it now.
    HWND Usable(int nID) const;
    // The list's window when a user could act on it now and it has the row.
    HWND UsableRow(int nID, int nRow) const;
    void Command(int nID, UINT nCode, HWND hCtl);
    void Fail(const std::string& what) const;

    CDialog& m_dlg;
};

} // namespace pelmora
