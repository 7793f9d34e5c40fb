#include "platform/headless/ScriptedBackend.h"

#include "platform/Dialog.h"

#include <cstdio>
#include <cstdlib>

namespace pelmora {

ScriptedBackend::ScriptedBackend() : m_pPrevious(AfxSetUiBackend(this)) {}

ScriptedBackend::~ScriptedBackend() {
    AfxSetUiBackend(m_pPrevious);
    if (!m_steps.empty())
        Fail(std::to_string(m_steps.size()) + " queued step(s) never used");
}

ScriptedBackend& ScriptedBackend::AnswerMessageBox(int nAnswer, std::optional<std::string> text,
                                                   std::optional<UINT> nType) {
    m_steps.push_back(Step{false, nAnswer, std::move(text), nType, 0, nullptr});
    return *this;
}

ScriptedBackend& ScriptedBackend::RunDialog(UINT nIDTemplate, DialogScript script) {
    m_steps.push_back(Step{true, 0, std::nullopt, std::nullopt, nIDTemplate, std::move(script)});
    return *this;
}

void ScriptedBackend::Clear() {
    m_steps.clear();
    m_boxes.clear();
    m_dialogs.clear();
    m_nWaitShown = m_nWaitDepth = 0;
}

void ScriptedBackend::Fail(const std::string& what) {
    if (m_onFailure) {
        m_onFailure(what);
        return;
    }
    std::fprintf(stderr, "scripted UI backend: %s\n", what.c_str());
    std::abort();
}

int ScriptedBackend::MessageBox(const CString& text, UINT nType) {
    std::string s = AfxToUtf8(text);
    if (m_steps.empty() || m_steps.front().bDialog) {
        int nAnswer = AfxSafeAnswer(nType);
        m_boxes.push_back({s, nType, nAnswer});
        Fail("unexpected message box: \"" + s + "\"");
        return nAnswer;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    m_boxes.push_back({s, nType, step.nAnswer});
    if (step.text && *step.text != s)
        Fail("message box text \"" + s + "\", expected \"" + *step.text + "\"");
    if (step.nType && *step.nType != nType)
        Fail("message box \"" + s + "\" has style " + std::to_string(nType) + ", expected " +
             std::to_string(*step.nType));
    return step.nAnswer;
}

int ScriptedBackend::RunModalDialog(CDialog& dlg) {
    UINT nID = dlg.GetTemplateID();
    m_dialogs.push_back(nID);
    if (m_steps.empty() || !m_steps.front().bDialog || m_steps.front().nIDTemplate != nID) {
        Fail("unexpected dialog " + std::to_string(nID));
        return IDCANCEL;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    dlg.OnInitDialog();
    if (step.script)
        step.script(dlg);
    if (!dlg.IsEnded())
        dlg.OnCmdMsg(IDCANCEL, BN_CLICKED);
    return dlg.GetModalResult();
}

void ScriptedBackend::BeginWaitCursor() {
    ++m_nWaitShown;
    ++m_nWaitDepth;
}

void ScriptedBackend::EndWaitCursor() {
    if (m_nWaitDepth == 0) {
        Fail("wait cursor removed more often than shown");
        return;
    }
    --m_nWaitDepth;
}

} // namespace pelmora
