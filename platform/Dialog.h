// CDialog: a dialog built from a template number and run modally by the UI backend.
#pragma once

#include "platform/Wnd.h"

struct CDataExchange {
    BOOL m_bSaveAndValidate; // TRUE: controls to members; FALSE: members to controls.
    CWnd* m_pDlgWnd;
};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override = default;

    // Runs the dialog through the UI backend; IDOK or IDCANCEL (or what EndDialog was given).
    // -1 without running anything when no module has the template.
    virtual int DoModal();
    // Called by the backend once the controls exist; exchanges data into the controls.
    virtual BOOL OnInitDialog();
    // Ends the modal run with the result.
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    UINT GetTemplateID() const { return m_nIDTemplate; }
    BOOL IsEnded() const { return m_bEnded; }
    int GetModalResult() const { return m_nModalResult; }

    // Dialog units to pixels, edge by edge, with the base units that the UI backend gives the
    // dialog's template (the fixed ones of SysMetrics.h on the headless backends).
    void MapDialogRect(LPRECT lpRect) const;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_nIDTemplate;
    int m_nModalResult = -1;
    BOOL m_bEnded = FALSE;

    DECLARE_MESSAGE_MAP()
};

// Attaches the dialog's control nIDC to the object, so that the control's messages and
// owner-draw requests reach the object's virtuals. Nothing happens when the object already
// has a window or the dialog has no such control.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

namespace pelmora {

// Dialog units to pixels: x * 6 / 4 and y * 12 / 8, rounded as MulDiv rounds.
void AfxMapDialogRect(RECT& rc);
// The same with other base units: x * cx / 4 and y * cy / 8.
void AfxMapDialogRect(RECT& rc, CSize baseUnits);

// What every backend does to start a dialog: builds its window from the template (caption,
// client size, every control with its id, class, text, styles and rectangle in pixels, through
// the backend's base units; list rows of the backend's height, which an owner-drawn list's
// parent may change when it answers WM_MEASUREITEM), applies the template's initialisation
// data, calls OnInitDialog and, when it returns TRUE,
// gives the focus to the first visible, enabled tab stop. FALSE, with nothing built, when no
// module has the template.
BOOL AfxCreateDialog(CDialog& dlg);
// Destroys the dialog's windows after its run; the objects stay readable.
void AfxDestroyDialog(CDialog& dlg);

} // namespace pelmora
