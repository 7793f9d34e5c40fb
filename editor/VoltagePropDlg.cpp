#include "editor/VoltagePropDlg.h"

#include "platform/CLocale.h"
#include "platform/UiBackend.h"
#include "voltage/Voltage.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CVoltagePropDlg, CDialog)
END_MESSAGE_MAP()

CVoltagePropDlg::CVoltagePropDlg(CVoltage* pVoltage, BOOL bAdd, CWnd* pParent)
    : CDialog(IDD, pParent), m_fUpper(pVoltage->m_fUpper), m_fLower(pVoltage->m_fLower),
      m_nWidth(pVoltage->m_nWidth), m_nTitleID(bAdd ? IDS_VOLTPROP_ADD : IDS_VOLTPROP_EDIT) {
    // Set before the window exists: this is the colour the picker shows when the dialog opens.
    m_btnColor.SetColor(pVoltage->m_crColor);
    // A file may hold widths up to 65535; the list offers none above the widest.
    if (m_nWidth > g_nMaxWidth)
        m_nWidth = g_nMaxWidth;
}

void CVoltagePropDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIDTH, m_cbWidth);
    DDX_Control(pDX, IDC_COLOR, m_btnColor);
}

BOOL CVoltagePropDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    CString sText;
    sText.Format("%g", double(m_fUpper));
    SetDlgItemText(IDC_UPPER, sText);
    sText.Format("%g", double(m_fLower));
    SetDlgItemText(IDC_LOWER, sText);

    if (m_nTitleID != 0) {
        CString sTitle;
        sTitle.LoadString(m_nTitleID);
        SetWindowText(sTitle);
    }

    // Widest first; a width outside the list leaves nothing selected.
    m_cbWidth.ResetContent();
    for (int nWidth = g_nMaxWidth; nWidth >= 0; --nWidth) {
        sText.Format("%d", nWidth);
        const int nItem = m_cbWidth.AddString(sText);
        m_cbWidth.SetItemData(nItem, DWORD_PTR(nWidth));
        if (nWidth == m_nWidth)
            m_cbWidth.SetCurSel(nItem);
    }
    return TRUE; // the focus goes to the first tab stop, the upper limit
}

void CVoltagePropDlg::OnOK() {
    // Texts read as atof reads them: leading blanks skipped, the longest number taken, no
    // number at all giving 0.
    CString sText;
    GetDlgItemText(IDC_UPPER, sText);
    const float fUpper = float(pelmora::AfxAtof(sText));
    GetDlgItemText(IDC_LOWER, sText);
    const float fLower = float(pelmora::AfxAtof(sText));
    if (fLower > fUpper) {
        // The dialog stays open with the texts as typed.
        AfxMessageBox(IDP_VOLT_UPPER_LOWER, MB_OK | MB_ICONERROR);
        return;
    }
    m_fLower = fLower;
    m_fUpper = fUpper;
    const int nItem = m_cbWidth.GetCurSel();
    if (nItem != CB_ERR)
        m_nWidth = int(m_cbWidth.GetItemData(nItem));
    CDialog::OnOK();
}
