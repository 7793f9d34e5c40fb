// CVoltagePropDlg: the range dialog (template 282), in which the user enters or changes one
// voltage range.
#pragma once

#include "module/Resource_p.h"
#include "platform/ColorPicker.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

class CVoltage;

// Collects values only: it reads the range once, at construction, checks on OK that the upper
// limit is not below the lower one, and leaves the results in its members. It never writes to
// the range; copying the results into it and refusing overlaps are the caller's work.
class CVoltagePropDlg : public CDialog {
public:
    enum { IDD = IDD_VOLTPROP };

    // bAdd chooses the caption: adding a new range or editing an existing one.
    CVoltagePropDlg(CVoltage* pVoltage, BOOL bAdd, CWnd* pParent = nullptr);

    CComboBox m_cbWidth;
    CCJColorPicker m_btnColor;
    float m_fUpper;
    float m_fLower;
    int m_nWidth;
    // The string that becomes the caption.
    UINT m_nTitleID;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    DECLARE_MESSAGE_MAP()
};
