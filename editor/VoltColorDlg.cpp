#include "editor/VoltColorDlg.h"

#include "editor/VoltagePropDlg.h"
#include "platform/UiBackend.h"
#include "voltage/VoltDoc.h"

#include <memory>

BEGIN_MESSAGE_MAP(CVoltColorDlg, CDialog)
ON_BN_CLICKED(IDC_ADD, CVoltColorDlg::OnAddVoltage)
ON_BN_CLICKED(IDC_DELETE, CVoltColorDlg::OnDeleteVoltage)
ON_BN_CLICKED(IDC_EDIT, CVoltColorDlg::OnEditVoltage)
ON_BN_CLICKED(IDC_SAVE, CVoltColorDlg::OnSaveVoltages)
ON_BN_CLICKED(IDC_WARNING, CVoltColorDlg::OnWarning)
ON_LBN_DBLCLK(IDC_VOLTAGE_LIST, CVoltColorDlg::OnEditVoltage)
END_MESSAGE_MAP()

CVoltColorDlg::CVoltColorDlg(CVoltDoc* pDoc, CWnd* pParent)
    : CDialog(IDD, pParent), m_pDoc(pDoc), m_pVoltages(&pDoc->m_voltages) {
    m_btnDefColor.SetColor(pDoc->m_crDefColor);
    m_btnDCColor.SetColor(pDoc->m_crDCColor);
}

void CVoltColorDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HEADER_COLOR, m_stColorHeader);
    DDX_Control(pDX, IDC_DEFCOLOR, m_btnDefColor);
    DDX_Control(pDX, IDC_DCCOLOR, m_btnDCColor);
    DDX_Control(pDX, IDC_VOLTAGE_LIST, m_lbVoltages);
}

BOOL CVoltColorDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // The column edges come from the headers above the list, measured before any row is added,
    // so no scroll bar shows yet.
    for (int i = 0; i < 4; ++i) {
        CRect rc;
        GetDlgItem(IDC_HEADER_LOWER + i)->GetWindowRect(&rc);
        m_lbVoltages.ScreenToClient(&rc);
        m_lbVoltages.m_nEdge[i] = rc.right;
    }
    for (int i = 0; i < m_pVoltages->GetSize(); ++i)
        AddRow(m_pVoltages->GetVoltage(i));
    m_lbVoltages.SetCurSel(0); // the highest range; nothing on an empty table
    AdjustColorHeader();

    GetDlgItem(IDC_SAVE)->EnableWindow(m_pDoc->IsModified());
    CheckDlgButton(IDC_WARNING, m_pDoc->m_nWarning != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_bChanged = FALSE;
    m_bSaved = FALSE;
    return TRUE;
}

CVoltage* CVoltColorDlg::RowVoltage(int nIndex) {
    return reinterpret_cast<CVoltage*>(m_lbVoltages.GetItemData(nIndex));
}

int CVoltColorDlg::AddRow(CVoltage* pVoltage) {
    // The list has no strings: the pointer is the row's item data, and the list finds the
    // row's place through CompareItem.
    return int(m_lbVoltages.SendMessage(LB_ADDSTRING, 0, LPARAM(pVoltage)));
}

void CVoltColorDlg::SetModified(BOOL bModified) {
    m_pDoc->SetModifiedFlag(bModified);
    GetDlgItem(IDC_SAVE)->EnableWindow(bModified);
    m_bChanged = TRUE;
    m_bSaved = !bModified;
}

BOOL CVoltColorDlg::EditVoltage(CVoltage* pVoltage, BOOL bAdd) {
    CVoltagePropDlg dlg(pVoltage, bAdd, nullptr);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // An edited range is left out of the lookup so that it never overlaps itself.
    if (m_pVoltages->FindVoltage(dlg.m_fUpper, dlg.m_fLower, bAdd ? nullptr : pVoltage)) {
        AfxMessageBox(IDP_VOLT_OVERLAP, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    pVoltage->m_fUpper = dlg.m_fUpper;
    pVoltage->m_fLower = dlg.m_fLower;
    pVoltage->m_crColor = dlg.m_btnColor.GetColor();
    pVoltage->m_nWidth = dlg.m_nWidth;
    return TRUE;
}

void CVoltColorDlg::ShowWidthNotice(UINT nIDFirstLine) {
    CString sFirst, sSecond;
    sFirst.LoadString(nIDFirstLine);
    sSecond.LoadString(IDP_WIDTH_ADJUSTED);
    AfxMessageBox(sFirst + sSecond, MB_OK | MB_ICONINFORMATION);
}

BOOL CVoltColorDlg::CheckWidth(int nIndex, int* pWidth) {
    // Rows run from the highest upper limit down: the row above bounds the width from above,
    // the row below from below. Only the upper bound applies when the neighbours are out of
    // order themselves.
    int nUpperBound = g_nMaxWidth;
    if (nIndex > 0)
        nUpperBound = RowVoltage(nIndex - 1)->m_nWidth;
    int nLowerBound = 0;
    if (nIndex < m_lbVoltages.GetCount() - 1)
        nLowerBound = RowVoltage(nIndex + 1)->m_nWidth;
    // The width changes before the notice shows.
    if (*pWidth > nUpperBound) {
        *pWidth = nUpperBound;
        ShowWidthNotice(IDP_WIDTH_LOWER);
        return FALSE;
    }
    if (*pWidth < nLowerBound) {
        *pWidth = nLowerBound;
        ShowWidthNotice(IDP_WIDTH_HIGHER);
        return FALSE;
    }
    return TRUE;
}

void CVoltColorDlg::RedrawVoltage(int nIndex) {
    CRect rc;
    m_lbVoltages.GetItemRect(nIndex, &rc);
    m_lbVoltages.InvalidateRect(&rc, TRUE);
}

void CVoltColorDlg::AdjustColorHeader() {
    CRect rcClient;
    m_lbVoltages.GetClientRect(&rcClient);
    CRect rcWindow;
    m_lbVoltages.GetWindowRect(&rcWindow);
    m_lbVoltages.ScreenToClient(&rcWindow);
    // A frame on the right wider than 5 pixels means the vertical scroll bar shows: the rows
    // then end at the client edge. Either way R is the rows' right end plus one thin border.
    const int nRight = rcClient.right + 5 < rcWindow.right
                           ? rcClient.right + GetSystemMetrics(SM_CXBORDER)
                           : rcWindow.right;
    if (m_lbVoltages.m_nEdge[3] == nRight)
        return;
    CRect rcHeader;
    m_stColorHeader.GetWindowRect(&rcHeader);
    CPoint ptRight(nRight, 0);
    m_lbVoltages.ClientToScreen(&ptRight);
    rcHeader.right = ptRight.x;
    ScreenToClient(&rcHeader);
    m_stColorHeader.MoveWindow(rcHeader.left, rcHeader.top, rcHeader.Width(), rcHeader.Height(),
                               TRUE);
    m_lbVoltages.m_nEdge[3] = nRight;
}

void CVoltColorDlg::OnAddVoltage() {
    auto pVoltage = std::make_unique<CVoltage>();
    if (!EditVoltage(pVoltage.get(), TRUE))
        return;
    // The array grows first, while nothing else has changed: memory that runs out there leaves
    // the list and the array as they were. Then the row goes in; if the list refuses it, the
    // array gives its new slot back and the range goes. Once both hold it, the range moves to
    // the row's index in the array by shifting, which needs no memory.
    const int nLast = m_pVoltages->Add(pVoltage.get());
    const int nIndex = AddRow(pVoltage.get());
    if (nIndex < 0) {
        m_pVoltages->RemoveAt(nLast);
        return;
    }
    const int nAt = nIndex < nLast ? nIndex : nLast;
    for (int i = nLast; i > nAt; --i)
        m_pVoltages->SetAt(i, m_pVoltages->GetAt(i - 1));
    m_pVoltages->SetAt(nAt, pVoltage.get());
    // From here on the array owns the range.
    CVoltage* pAdded = pVoltage.release();
    CheckWidth(nIndex, &pAdded->m_nWidth);
    m_lbVoltages.SetCurSel(nIndex);
    AdjustColorHeader();
    SetModified(TRUE);
}

void CVoltColorDlg::OnEditVoltage() {
    const int nIndex = m_lbVoltages.GetCurSel();
    if (nIndex < 0)
        return;
    CVoltage* pVoltage = RowVoltage(nIndex);
    const float fUpper = pVoltage->m_fUpper;
    const float fLower = pVoltage->m_fLower;
    if (!EditVoltage(pVoltage, FALSE))
        return;
    if (pVoltage->m_fUpper == fUpper && pVoltage->m_fLower == fLower) {
        // Same limits: the row keeps its place and only needs repainting.
        CheckWidth(nIndex, &pVoltage->m_nWidth);
        RedrawVoltage(nIndex);
    } else {
        // The row may move; the range keeps its index in the array.
        m_lbVoltages.DeleteString(nIndex);
        const int nNewIndex = AddRow(pVoltage);
        if (nNewIndex >= 0) {
            CheckWidth(nNewIndex, &pVoltage->m_nWidth);
            m_lbVoltages.SetCurSel(nNewIndex);
        }
    }
    SetModified(TRUE);
}

void CVoltColorDlg::OnDeleteVoltage() {
    const int nIndex = m_lbVoltages.GetCurSel();
    if (nIndex < 0)
        return;
    CVoltage* pVoltage = RowVoltage(nIndex);
    m_lbVoltages.DeleteString(nIndex);
    // The array's order is not the list's: the range leaves wherever it stands there.
    m_pVoltages->RemoveAt(m_pVoltages->Find(pVoltage));
    delete pVoltage;
    AdjustColorHeader();
    SetModified(TRUE);
}

void CVoltColorDlg::OnSaveVoltages() {
    // The file gets the colours the pickers show, not the ones the dialog opened with.
    m_pDoc->m_crDefColor = m_btnDefColor.GetColor();
    m_pDoc->m_crDCColor = m_btnDCColor.GetColor();
    // The save reports its own failure; the document then still differs from its file, so it
    // stays modified and Save stays enabled.
    SetModified(m_pDoc->SaveVoltDoc() ? FALSE : TRUE);
}

void CVoltColorDlg::OnWarning() {
    // The countdown is not part of the file, so this is not a change to record.
    m_pDoc->m_nWarning = IsDlgButtonChecked(IDC_WARNING) == BST_CHECKED ? 5 : 0;
}

void CVoltColorDlg::OnOK() {
    m_pDoc->m_crDefColor = m_btnDefColor.GetColor();
    m_pDoc->m_crDCColor = m_btnDCColor.GetColor();
    CDialog::OnOK();
}

LRESULT CVoltColorDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A picker tells its parent that the user chose a colour; the colour itself is read from
    // the picker on Close.
    if (message == CPN_COLORCHOSEN)
        SetModified(TRUE);
    // Delete in the list does what the Delete button does.
    if (message == WM_VKEYTOITEM && LOWORD(wParam) == VK_DELETE &&
        reinterpret_cast<HWND>(lParam) == m_lbVoltages.m_hWnd) {
        if (GetDlgItem(IDC_DELETE)->IsWindowEnabled())
            OnDeleteVoltage();
        return -2;
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}
