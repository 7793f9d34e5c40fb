#include "editor/VoltageListBox.h"

#include "voltage/Voltage.h"

namespace {

// Colour of the grid lines between rows and cells.
constexpr COLORREF kGridColor = 0xC0C0C0;

CVoltage* VoltageOf(ULONG_PTR itemData) {
    return reinterpret_cast<CVoltage*>(itemData);
}

} // namespace

CVoltageListBox::CVoltageListBox() : m_nEdge{0, 0, 0, 0} {}

int CVoltageListBox::CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
    const float fUpper1 = VoltageOf(lpCompareItemStruct->itemData1)->m_fUpper;
    const float fUpper2 = VoltageOf(lpCompareItemStruct->itemData2)->m_fUpper;
    if (fUpper1 > fUpper2)
        return -1;
    if (fUpper1 == fUpper2)
        return 0;
    return 1; // smaller, or either limit is not a number
}

void CVoltageListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // An empty list that has the focus asks for item -1: nothing to paint.
    if (int(lpDrawItemStruct->itemID) < 0)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CVoltage* pVoltage = VoltageOf(lpDrawItemStruct->itemData);
    const RECT& rcItem = lpDrawItemStruct->rcItem;
    const UINT nState = lpDrawItemStruct->itemState;
    const BOOL bDisabled = (nState & ODS_DISABLED) != 0;
    const BOOL bSelected = (nState & ODS_SELECTED) != 0;
    const BOOL bFocus = (nState & ODS_FOCUS) != 0;

    // Every request repaints the whole row, whatever its action.
    COLORREF crText = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF crBack = GetSysColor(COLOR_WINDOW);
    if (bDisabled) {
        crText = GetSysColor(COLOR_GRAYTEXT);
    } else if (bSelected) {
        // The inverse of the window text, so that black text turns white on the highlight.
        crText = ~GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF;
        crBack = GetSysColor(COLOR_HIGHLIGHT);
    }
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(crText);
    pDC->SetBkColor(crBack);
    pDC->FillSolidRect(&rcItem, crBack);

    pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    CString sText;
    sText.Format("%gkV", double(pVoltage->m_fLower));
    pDC->TextOut(m_nEdge[0] - 3, rcItem.top + 2, sText, sText.GetLength());
    sText.Format("%gkV", double(pVoltage->m_fUpper));
    pDC->TextOut(m_nEdge[1] - 3, rcItem.top + 2, sText, sText.GetLength());
    sText.Format("%d", pVoltage->m_nWidth);
    pDC->TextOut(m_nEdge[2] - 8, rcItem.top + 2, sText, sText.GetLength());

    // A brush that cannot be made leaves its part unpainted; the rest of the row still shows.
    CBrush brColor;
    if (brColor.CreateSolidBrush(pVoltage->m_crColor)) {
        RECT rcSwatch;
        SetRect(&rcSwatch, m_nEdge[2] + 4, rcItem.top + 3, rcItem.right - 4, rcItem.bottom - 3);
        pDC->FillRect(&rcSwatch, &brColor);
    }

    if (bFocus && !bDisabled) {
        RECT rcFocus;
        CopyRect(&rcFocus, &rcItem);
        InflateRect(&rcFocus, -1, -1);
        pDC->DrawFocusRect(&rcFocus);
    }

    // The grid goes on last and covers the focus rectangle where they cross. Each frame reaches
    // one pixel past the row's bottom, onto the next row's top line, which closes the grid
    // under the last row; the row frame's right line falls just outside the client area.
    CBrush brGrid;
    if (brGrid.CreateSolidBrush(kGridColor)) {
        const int nLeft[3] = {rcItem.left, m_nEdge[0], m_nEdge[1]};
        const int nRight[3] = {rcItem.right, m_nEdge[1], m_nEdge[2]};
        for (int i = 0; i < 3; ++i) {
            RECT rcCell;
            SetRect(&rcCell, nLeft[i], rcItem.top, nRight[i] + 1, rcItem.bottom + 1);
            pDC->FrameRect(&rcCell, &brGrid);
        }
    }
}
