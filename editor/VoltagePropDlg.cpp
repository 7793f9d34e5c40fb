#include "editor/VoltagePropDlg.h"

#include "platform/CLocale.h"
#include "platform/UiBackend.h"
#include "voltage/Voltage.h"

#include <cctype>
#include <string>

namespace {

// The text with the full-width forms that a Chinese input method types in its full-width mode
// (GBK A3B0-A3B9 the digits, A3AB plus, A3AD minus, A3AE the point, A3C5 and A3E5 the
// exponent's letter, A1A1 the ideographic space) as their ASCII characters, so that "１１０"
// reads as 110 and not as 0. Other double-byte characters stay as they are, and end a number.
std::string FoldFullWidth(const char* psz) {
    std::string s;
    for (const char* p = psz ? psz : ""; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x81 || p[1] == '\0') {
            s += *p;
            continue;
        }
        const auto t = static_cast<unsigned char>(p[1]);
        char cFolded = 0;
        if (c == 0xA3 && ((t >= 0xB0 && t <= 0xB9) || t == 0xAB || t == 0xAD || t == 0xAE ||
                          t == 0xC5 || t == 0xE5))
            cFolded = char(t - 0x80);
        else if (c == 0xA1 && t == 0xA1)
            cFolded = ' ';
        if (cFolded)
            s += cFolded;
        else
            s.append(p, 2);
        ++p;
    }
    return s;
}

// A limit as the user typed it, full-width forms read as their ASCII ones: blanks skipped, then
// the longest decimal number (sign, digits, point, exponent), the rest ignored; no number reads
// as 0. Only decimal digits count, so
// "nan", "inf" and "0x20" read as letters do (the last as its leading 0): a range never gets
// a limit that compares with nothing.
double ReadLimit(const char* pszTyped) {
    const std::string folded = FoldFullWidth(pszTyped);
    const char* p = folded.c_str();
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* const pStart = p;
    if (*p == '+' || *p == '-')
        ++p;
    int nDigits = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        ++nDigits;
    if (*p == '.')
        for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            ++nDigits;
    if (nDigits == 0)
        return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            while (std::isdigit(static_cast<unsigned char>(*q)))
                ++q;
            p = q;
        }
    }
    return pelmora::AfxAtof(std::string(pStart, p).c_str());
}

} // namespace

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
    // Texts read as atof reads decimal numbers: leading blanks skipped, the longest number
    // taken, no number at all giving 0.
    CString sText;
    GetDlgItemText(IDC_UPPER, sText);
    const float fUpper = float(ReadLimit(sText));
    GetDlgItemText(IDC_LOWER, sText);
    const float fLower = float(ReadLimit(sText));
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
