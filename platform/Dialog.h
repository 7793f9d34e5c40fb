// CWnd and CDialog: a dialog built from a template number and run modally by the UI backend.
#pragma once

#include "platform/CmdTarget.h"

class CWnd;

struct CDataExchange {
    BOOL m_bSaveAndValidate; // TRUE: controls to members; FALSE: members to controls.
    CWnd* m_pDlgWnd;
};

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override = default;

    CWnd* GetParent() const { return m_pParentWnd; }

protected:
    CWnd* m_pParentWnd = nullptr;
};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override = default;

    // Runs the dialog through the UI backend; IDOK or IDCANCEL (or what EndDialog was given).
    virtual int DoModal();
    // Called by the backend once the controls exist; exchanges data into the controls.
    virtual BOOL OnInitDialog();
    // Ends the modal run with the result.
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    UINT GetTemplateID() const { return m_nIDTemplate; }
    BOOL IsEnded() const { return m_bEnded; }
    int GetModalResult() const { return m_nModalResult; }

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_nIDTemplate;
    int m_nModalResult = -1;
    BOOL m_bEnded = FALSE;

    DECLARE_MESSAGE_MAP()
};
