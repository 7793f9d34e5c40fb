// The scripted backend, for tests of the library and of hosts: a test queues what a user would
// do, in order, and reads back what was shown. Every message box and dialog takes the next
// queued step; one that finds no fitting step fails the test through the failure handler.
#pragma once

#include "platform/UiBackend.h"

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
    // leaves the dialog open is ended as with Esc.
    using DialogScript = std::function<void(CDialog&)>;
    using FailureHandler = std::function<void(const std::string&)>;

    // Installs itself as the process's backend; the destructor puts the previous one back and
    // reports steps that were never used.
    ScriptedBackend();
    ~ScriptedBackend() override;
    ScriptedBackend(const ScriptedBackend&) = delete;
    ScriptedBackend& operator=(const ScriptedBackend&) = delete;

    // The next message box is answered with nAnswer; when given, its UTF-8 text and its
    // style must be these.
    ScriptedBackend& AnswerMessageBox(int nAnswer, std::optional<std::string> text = std::nullopt,
                                      std::optional<UINT> nType = std::nullopt);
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
    struct Step {
        bool bDialog;
        int nAnswer;
        std::optional<std::string> text;
        std::optional<UINT> nType;
        UINT nIDTemplate;
        DialogScript script;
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

} // namespace pelmora
