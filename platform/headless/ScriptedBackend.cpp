/*
 * Replays queued steps in place of a user: a message box or modal dialog takes the front step if
 * it is of the right sort, runs its callback and is logged. The backend replaces the one in force
 * for its lifetime, so nested instances must go in reverse order of construction. DialogDriver
 * serves a dialog's script: its control actions first check that a user could act, then go through
 * the user input functions, while its control readers need only an existing control. Failures of
 * both reach one handler, and when that returns the code goes on with a fallback result.
 */
#include "platform/headless/ScriptedBackend.h"

#include "platform/ColorPicker.h"
#include "platform/Dialog.h"
#include "platform/UserInput.h"
#include "platform/WndState.h"

#include <cstdio>
#include <cstdlib>

namespace pelmora {

ScriptedBackend::ScriptedBackend() : m_pPrevious(AfxSetUiBackend(this)) {}

// The previous backend is back in force before leftover steps are reported, so a failure handler
// called from here already runs without this one installed. The handler must not throw here, since
// a destructor is noexcept.
ScriptedBackend::~ScriptedBackend() {
    AfxSetUiBackend(m_pPrevious);
    if (!m_steps.empty())
        Fail(std::to_string(m_steps.size()) + " queued step(s) never used");
}

ScriptedBackend& ScriptedBackend::AnswerMessageBox(int nAnswer, std::optional<std::string> text,
                                                   std::optional<UINT> nType,
                                                   std::function<void()> whileShown) {
    m_steps.push_back(
        Step{false, nAnswer, std::move(text), nType, 0, nullptr, std::move(whileShown)});
    return *this;
}

ScriptedBackend& ScriptedBackend::RunDialog(UINT nIDTemplate, DialogScript script) {
    m_steps.push_back(
        Step{true, 0, std::nullopt, std::nullopt, nIDTemplate, std::move(script), nullptr});
    return *this;
}

// Dropped steps are no longer reported by the destructor. The failure handler and the previous
// backend stay. Call it with no wait cursor showing: the depth restarts at 0, so a later
// EndWaitCursor for an earlier showing would fail.
void ScriptedBackend::Clear() {
    m_steps.clear();
    m_boxes.clear();
    m_dialogs.clear();
    m_nWaitShown = m_nWaitDepth = 0;
}

// Without a handler this does not return. With one it may, so each caller must leave a usable
// state and result behind a failure.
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
    // A dialog step at the front is left queued for its dialog. The box is logged before the
    // failure, so a handler can already find it in MessageBoxes().
    if (m_steps.empty() || m_steps.front().bDialog) {
        int nAnswer = AfxSafeAnswer(nType);
        m_boxes.push_back({s, nType, nAnswer});
        Fail("unexpected message box: \"" + s + "\"");
        return nAnswer;
    }
    // The step is moved out and popped before its callback runs, because the callback may queue
    // steps or open a box that takes the next one.
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    m_boxes.push_back({s, nType, step.nAnswer});
    // A wrong text or style is reported but does not change the answer.
    if (step.text && *step.text != s)
        Fail("message box text \"" + s + "\", expected \"" + *step.text + "\"");
    if (step.nType && *step.nType != nType)
        Fail("message box \"" + s + "\" has style " + std::to_string(nType) + ", expected " +
             std::to_string(*step.nType));
    if (step.whileShown)
        step.whileShown();
    return step.nAnswer;
}

int ScriptedBackend::RunModalDialog(CDialog& dlg) {
    UINT nID = dlg.GetTemplateID();
    m_dialogs.push_back(nID);
    // The template id is logged even when no step fits. The front step then stays queued and the
    // dialog is never created.
    if (m_steps.empty() || !m_steps.front().bDialog || m_steps.front().nIDTemplate != nID) {
        Fail("unexpected dialog " + std::to_string(nID));
        return IDCANCEL;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    if (!AfxCreateDialog(dlg)) {
        Fail("dialog " + std::to_string(nID) + " has no template");
        return -1;
    }
    // The windows go when the run ends, however the script leaves.
    struct Windows {
        CDialog& dlg;
        ~Windows() { AfxDestroyDialog(dlg); }
    } windows{dlg};
    // A dialog that ended itself while it was being created leaves nothing for a user to do, so
    // its script is skipped.
    if (step.script && !dlg.IsEnded())
        step.script(dlg);
    if (!dlg.IsEnded())
        AfxUserCancel(dlg.m_hWnd);
    // The dialog's own handling of Esc may keep it open. EndDialog then forces IDCANCEL, so that
    // the run still ends with a result.
    if (!dlg.IsEnded()) {
        Fail("dialog " + std::to_string(nID) + " stayed open after Esc");
        dlg.EndDialog(IDCANCEL);
    }
    // The result is read before the guard's destructor takes the windows away.
    return dlg.GetModalResult();
}

void ScriptedBackend::BeginWaitCursor() {
    ++m_nWaitShown;
    ++m_nWaitDepth;
}

void ScriptedBackend::EndWaitCursor() {
    // The depth never goes below 0. Two showings and one removal leave a shown count of 2 and a
    // depth of 1.
    if (m_nWaitDepth == 0) {
        Fail("wait cursor removed more often than shown");
        return;
    }
    --m_nWaitDepth;
}

// DialogDriver

DialogDriver::DialogDriver(CDialog& dlg) : m_dlg(dlg) {}

void DialogDriver::Fail(const std::string& what) const {
    std::string s = "dialog " + std::to_string(m_dlg.GetTemplateID()) + ": " + what;
    // The backend is looked up at each failure, so the report goes to whichever scripted backend
    // is in force at that moment.
    if (auto* p = dynamic_cast<ScriptedBackend*>(&AfxGetUiBackend())) {
        p->Fail(s);
        return;
    }
    std::fprintf(stderr, "dialog driver: %s\n", s.c_str());
    std::abort();
}

HWND DialogDriver::Control(int nID) const {
    if (!m_dlg.m_hWnd) {
        Fail("the dialog has no window");
        return nullptr;
    }
    HWND h = AfxFindChild(m_dlg.m_hWnd, nID);
    if (!h)
        Fail("no control " + std::to_string(nID));
    return h;
}

HWND DialogDriver::Usable(int nID) const {
    // This comes before the window lookup because the controls of an ended dialog can still exist
    // until its run is over.
    if (m_dlg.IsEnded()) {
        Fail("control " + std::to_string(nID) + " used after the dialog ended");
        return nullptr;
    }
    HWND h = Control(nID);
    if (!h)
        return nullptr;
    CWnd* p = CWnd::FromHandle(h);
    if (!p->IsWindowVisible()) {
        Fail("control " + std::to_string(nID) + " is hidden");
        return nullptr;
    }
    if (!p->IsWindowEnabled()) {
        Fail("control " + std::to_string(nID) + " is disabled");
        return nullptr;
    }
    return h;
}

void DialogDriver::Command(int nID, UINT nCode, HWND hCtl) {
    // The id goes in the low word and the notification code in the high word: IDOK (1) with
    // BN_CLICKED (0) gives a wParam of 1. hCtl may be null.
    AfxSendMessage(m_dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(WORD(nID), WORD(nCode)),
                   reinterpret_cast<LPARAM>(hCtl));
}

void DialogDriver::Click(int nID) {
    HWND h = Usable(nID);
    if (!h)
        return;
    if (AfxWndState(h)->kind != WndKind::Button) {
        Fail("control " + std::to_string(nID) + " is not a button");
        return;
    }
    AfxUserClick(h);
}

void DialogDriver::Type(int nID, const std::string& text) {
    HWND h = Usable(nID);
    if (!h)
        return;
    if (AfxWndState(h)->kind != WndKind::Edit) {
        Fail("control " + std::to_string(nID) + " is not an edit");
        return;
    }
    AfxUserType(h, AfxUtf8(text.c_str()));
}

void DialogDriver::PickComboItem(int nID, int nIndex) {
    HWND h = Usable(nID);
    if (!h)
        return;
    if (AfxWndState(h)->kind != WndKind::ComboBox) {
        Fail("control " + std::to_string(nID) + " is not a combo box");
        return;
    }
    // The index is checked here so that a bad one fails the test by name instead of reaching the
    // control.
    if (nIndex < 0 || nIndex >= int(AfxWndState(h)->items.size())) {
        Fail("combo box " + std::to_string(nID) + " has no item " + std::to_string(nIndex));
        return;
    }
    AfxUserPick(h, nIndex);
}

void DialogDriver::PickComboItem(int nID, const std::string& text) {
    std::vector<std::string> items = ComboItems(nID);
    // The match is exact and the first of equal texts wins. With the items Red and Blue, "Blue"
    // goes on as index 1 to the other overload, which checks that the combo box is usable.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text) {
            PickComboItem(nID, int(i));
            return;
        }
    }
    // Control reports a missing control itself, so this message is only for one that exists.
    if (Control(nID))
        Fail("combo box " + std::to_string(nID) + " has no item \"" + text + "\"");
}

void DialogDriver::ChooseColor(int nID, COLORREF crColor) {
    HWND h = Usable(nID);
    if (!h)
        return;
    // The cast looks at the attached object, so the dialog must have attached its picker to the
    // control; a plain wrapper does not pass.
    auto* pPicker = dynamic_cast<CCJColorPicker*>(CWnd::FromHandle(h));
    if (!pPicker) {
        Fail("control " + std::to_string(nID) + " is not a colour picker");
        return;
    }
    pPicker->ApplyUserColor(crColor);
}

HWND DialogDriver::UsableRow(int nID, int nRow) const {
    HWND h = Usable(nID);
    if (!h)
        return nullptr;
    const WndState& st = *AfxWndState(h);
    if (st.kind != WndKind::ListBox) {
        Fail("control " + std::to_string(nID) + " is not a list box");
        return nullptr;
    }
    // Rows count from 0: a list of three items accepts 0 to 2, and an empty list accepts none.
    if (nRow < 0 || nRow >= int(st.items.size())) {
        Fail("list " + std::to_string(nID) + " has no row " + std::to_string(nRow));
        return nullptr;
    }
    return h;
}

void DialogDriver::SelectRow(int nID, int nRow) {
    if (HWND h = UsableRow(nID, nRow))
        AfxUserSelectRow(h, nRow);
}

void DialogDriver::DoubleClickRow(int nID, int nRow) {
    if (HWND h = UsableRow(nID, nRow))
        AfxUserDoubleClickRow(h, nRow);
}

void DialogDriver::PressEnter() {
    if (m_dlg.IsEnded()) {
        Fail("Enter pressed after the dialog ended");
        return;
    }
    // The default push button answers Enter; without one the dialog gets IDOK.
    int nID = IDOK;
    for (HWND h : AfxChildWindows(m_dlg.m_hWnd)) {
        const WndState& c = *AfxWndState(h);
        // The mask leaves only the button type, so other style bits do not disturb the comparison.
        // The first such child in child order wins.
        if (c.kind == WndKind::Button && (c.dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            nID = c.nID;
            break;
        }
    }
    // Without a default button this looks for a child with the id IDOK. If there is none, hButton
    // is null and the command goes out without a control.
    HWND hButton = AfxFindChild(m_dlg.m_hWnd, nID);
    if (hButton && !CWnd::FromHandle(hButton)->IsWindowEnabled())
        return; // a disabled default button does nothing
    Command(nID, BN_CLICKED, hButton);
}

void DialogDriver::PressEscape() {
    if (m_dlg.IsEnded()) {
        Fail("Esc pressed after the dialog ended");
        return;
    }
    AfxUserCancel(m_dlg.m_hWnd);
}

void DialogDriver::Close() {
    if (m_dlg.IsEnded()) {
        Fail("closed after the dialog ended");
        return;
    }
    AfxUserClose(m_dlg.m_hWnd);
}

std::string DialogDriver::Text(int nID) const {
    HWND h = Control(nID);
    if (!h)
        return {};
    CString s;
    CWnd::FromHandle(h)->GetWindowText(s);
    return AfxToUtf8(s);
}

bool DialogDriver::IsEnabled(int nID) const {
    HWND h = Control(nID);
    return h && CWnd::FromHandle(h)->IsWindowEnabled();
}

bool DialogDriver::IsChecked(int nID) const {
    HWND h = Control(nID);
    // Only BST_CHECKED counts, so a check box in the indeterminate state gives false.
    return h && AfxSendMessage(h, BM_GETCHECK) == BST_CHECKED;
}

bool DialogDriver::IsVisible(int nID) const {
    HWND h = Control(nID);
    return h && CWnd::FromHandle(h)->IsWindowVisible();
}

std::vector<std::string> DialogDriver::ComboItems(int nID) const {
    std::vector<std::string> v;
    HWND h = Control(nID);
    if (!h)
        return v;
    // Reads the stored items directly and does not check the control's kind. Items kept without
    // strings come out as empty texts.
    for (const ListItem& item : AfxWndState(h)->items)
        v.push_back(AfxToUtf8(item.strText));
    return v;
}

int DialogDriver::ComboSelection(int nID) const {
    HWND h = Control(nID);
    return h ? int(AfxSendMessage(h, CB_GETCURSEL)) : CB_ERR;
}

int DialogDriver::ListCount(int nID) const {
    HWND h = Control(nID);
    return h ? int(AfxSendMessage(h, LB_GETCOUNT)) : 0;
}

int DialogDriver::ListSelection(int nID) const {
    HWND h = Control(nID);
    return h ? int(AfxSendMessage(h, LB_GETCURSEL)) : LB_ERR;
}

ULONG_PTR DialogDriver::ListItemData(int nID, int nRow) const {
    HWND h = Control(nID);
    // The 0 for a missing control looks the same as item data of 0; only the reported failure
    // tells them apart.
    return h ? ULONG_PTR(AfxSendMessage(h, LB_GETITEMDATA, WPARAM(nRow))) : 0;
}

std::vector<DrawCall> DialogDriver::PaintRow(int nID, int nRow) const {
    HWND h = Control(nID);
    if (!h)
        return {};
    // Row -1 is let through: it matches the item id UINT(-1) of an empty list's focus request.
    if (nRow < -1 || nRow >= int(AfxWndState(h)->items.size())) {
        Fail("list " + std::to_string(nID) + " has no row " + std::to_string(nRow));
        return {};
    }
    RecordingTarget target;
    {
        // The inner scope ends the device context before the calls are read, and the target
        // outlives it.
        CDC dc(&target);
        AfxDrawListItem(h, dc, nRow);
    }
    return target.Calls();
}

std::vector<DrawCall> DialogDriver::PaintButton(int nID) const {
    HWND h = Control(nID);
    if (!h)
        return {};
    RecordingTarget target;
    {
        CDC dc(&target);
        AfxPaintButton(h, dc);
    }
    // Calls() gives a reference into the local target, so the return by value copies the list
    // before the target goes.
    return target.Calls();
}

CRect DialogDriver::WindowRect(int nID) const {
    CRect rc;
    if (HWND h = Control(nID))
        CWnd::FromHandle(h)->GetWindowRect(&rc);
    return rc;
}

CRect DialogDriver::ClientRect(int nID) const {
    CRect rc;
    // A missing control leaves the rectangle as its default constructor made it.
    if (HWND h = Control(nID))
        CWnd::FromHandle(h)->GetClientRect(&rc);
    return rc;
}

std::string DialogDriver::Caption() const {
    CString s;
    m_dlg.GetWindowText(s);
    return AfxToUtf8(s);
}

} // namespace pelmora
