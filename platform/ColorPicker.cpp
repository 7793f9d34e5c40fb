/*
 * Keeps a colour in an owner-drawn button and paints it as a framed swatch. SetColor and
 * ApplyUserColor both store the colour and repaint, but just the second tells the parent, so code
 * that sets a colour gets no CPN_COLORCHOSEN back.
 */
#include "platform/ColorPicker.h"

IMPLEMENT_DYNAMIC(CCJColorPicker, CButton)

void CCJColorPicker::SetColor(COLORREF crColor) {
    m_crColor = crColor;
    if (m_hWnd)
        Invalidate();
}

void CCJColorPicker::ApplyUserColor(COLORREF crColor) {
    m_crColor = crColor;
    if (!m_hWnd)
        return;
    Invalidate();
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(CPN_COLORCHOSEN, WPARAM(GetDlgCtrlID()), LPARAM(crColor));
}

void CCJColorPicker::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!pDC)
        return;
    CRect rc = lpDrawItemStruct->rcItem;
    const bool bDisabled = (lpDrawItemStruct->itemState & ODS_DISABLED) != 0;
    // Face, a grey frame round the button, and the swatch inside it.
    pDC->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    CBrush frame;
    if (frame.CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT)))
        pDC->FrameRect(&rc, &frame);
    CRect swatch = rc;
    // A negative inflation shrinks each side by 4: a 40 by 20 button gets a 32 by 12 swatch, and
    // one 8 wide or less gets none.
    swatch.InflateRect(-4, -4);
    if (!swatch.IsRectEmpty()) {
        CBrush fill;
        if (fill.CreateSolidBrush(bDisabled ? GetSysColor(COLOR_BTNFACE) : m_crColor))
            pDC->FillRect(&swatch, &fill);
        if (frame.GetSafeHandle())
            pDC->FrameRect(&swatch, &frame);
    }
    if ((lpDrawItemStruct->itemState & ODS_FOCUS) && !bDisabled) {
        CRect focus = rc;
        focus.InflateRect(-2, -2);
        pDC->DrawFocusRect(&focus);
    }
}
