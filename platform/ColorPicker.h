// CCJColorPicker: an owner-drawn button that shows a colour and lets the user choose another.
// The colour lives in the object, so it can be set before the window exists and read after it
// has gone. A backend shows its own chooser when the button is clicked and hands the user's
// choice to ApplyUserColor.
#pragma once

#include "platform/Controls.h"

// Sent to the picker's parent after the user has chosen a colour: wParam the picker's control
// id, lParam the colour.
inline constexpr UINT CPN_COLORCHOSEN = WM_USER + 1001;

class CCJColorPicker : public CButton {
    DECLARE_DYNAMIC(CCJColorPicker)
public:
    CCJColorPicker() = default;

    // The colour shown; repaints the button when it exists.
    virtual void SetColor(COLORREF crColor);
    COLORREF GetColor() const { return m_crColor; }

    // The user chose the colour: stores it, repaints and sends CPN_COLORCHOSEN to the parent.
    void ApplyUserColor(COLORREF crColor);

    // The button face with a swatch of the colour; a focus rectangle when focused.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    COLORREF m_crColor = RGB(0, 0, 0);
};
