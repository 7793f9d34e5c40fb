/*
 * Checks the colour picker from both sides: the colour it holds and what it draws. The colour
 * belongs to the control object, so it can be set before the window exists and read after it is
 * gone. A choice by the user repaints the picker and notifies the parent, while SetColor only
 * changes what is shown. Painting is checked through the recorded draw calls.
 */
#include "platform/ColorPicker.h"

#include "platform/Dialog.h"
#include "platform/headless/RecordingTarget.h"
#include "platform/headless/ScriptedBackend.h"

#include "Support.h"
#include "TestDialogs.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using pelmora::DialogDriver;
using pelmora::DrawCall;
using namespace pelmora::test; // the test dialogs, their ids and helpers

// A dialog with a picker on control 1106 that records the pickers' notifications, which
// reach it through DefWindowProc since its map has no entry for them.
class CPickerDlg : public CDialog {
public:
    CPickerDlg() : CDialog(IDD_TEST) {}
    CCJColorPicker m_color;
    std::vector<std::pair<WPARAM, LPARAM>> m_chosen;

protected:
    // Ties the member to the control's window when the dialog loads, which is why a colour set
    // earlier shows at the first paint.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_T_COLOR, m_color); }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == CPN_COLORCHOSEN)
            m_chosen.emplace_back(wParam, lParam);
        // The message is noted and still passed on, so default handling is unchanged.
        return CDialog::DefWindowProc(message, wParam, lParam);
    }
};

// The colour of the swatch: the fill of the picker's inner rectangle (75 x 21 pixels, 4 in).
COLORREF Swatch(const std::vector<DrawCall>& calls) {
    for (const DrawCall& c : calls)
        if (c.kind == DrawCall::FillRect && c.args == std::vector<int>{4, 4, 71, 17})
            return c.crFill;
    // Adds a failure without stopping the test; CLR_INVALID then also fails the caller's
    // comparison, as it is none of the colours used here.
    ADD_FAILURE() << "no swatch among " << calls.size() << " calls";
    return CLR_INVALID;
}

TEST(ColorPickerTest, TheColourIsSetBeforeTheWindowChosenInItAndReadAfterIt) {
    static_assert(CPN_COLORCHOSEN == 2025);
    TestDialogModule dialogs;
    TestBackend ui;
    CPickerDlg dlg;
    dlg.m_color.SetColor(RGB(1, 2, 3));
    EXPECT_EQ(dlg.m_color.GetColor(), RGB(1, 2, 3));
    ui.RunDialog(IDD_TEST, [&](CDialog&) {
        DialogDriver d(dlg);
        EXPECT_EQ(Swatch(d.PaintButton(IDC_T_COLOR)), RGB(1, 2, 3)) << "the colour set before";
        EXPECT_TRUE(dlg.m_chosen.empty());

        // Clears any pending repaint first, so the update region found below can only come from
        // the choice.
        dlg.m_color.UpdateWindow();
        d.ChooseColor(IDC_T_COLOR, RGB(200, 0, 0));
        EXPECT_EQ(dlg.m_color.GetColor(), RGB(200, 0, 0));
        EXPECT_TRUE(dlg.m_color.GetUpdateRect(nullptr)) << "repainted";
        EXPECT_EQ(Swatch(d.PaintButton(IDC_T_COLOR)), RGB(200, 0, 0));
        ASSERT_EQ(dlg.m_chosen.size(), 1u);
        EXPECT_EQ(dlg.m_chosen[0].first, WPARAM(IDC_T_COLOR));
        EXPECT_EQ(dlg.m_chosen[0].second, LPARAM(RGB(200, 0, 0)));

        // Setting it from code shows it without telling the parent.
        dlg.m_color.SetColor(RGB(0, 0, 255));
        EXPECT_EQ(Swatch(d.PaintButton(IDC_T_COLOR)), RGB(0, 0, 255));
        // Still the one notification from the user's choice.
        EXPECT_EQ(dlg.m_chosen.size(), 1u);
        // A second choice just before Escape: cancelling the dialog does not take the colour back,
        // and the count of notifications ends at 2.
        d.ChooseColor(IDC_T_COLOR, RGB(0, 128, 0));
        d.PressEscape();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_color.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_color.GetColor(), RGB(0, 128, 0)) << "readable after the window went";
    EXPECT_EQ(dlg.m_chosen.size(), 2u);

    // Without a window there is nobody to tell.
    dlg.m_color.ApplyUserColor(RGB(9, 9, 9));
    EXPECT_EQ(dlg.m_color.GetColor(), RGB(9, 9, 9));
    EXPECT_EQ(dlg.m_chosen.size(), 2u);
}

TEST(ColorPickerTest, PaintsFaceSwatchAndFocus) {
    TestDialogModule dialogs;
    CPickerDlg dlg;
    OpenDialog open(dlg);
    DialogDriver d(dlg);
    dlg.m_color.SetColor(RGB(10, 20, 30));
    std::vector<DrawCall> calls = d.PaintButton(IDC_T_COLOR);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].kind, DrawCall::FillSolid);
    // The face covers the whole control, 75 by 21, and comes first so that the swatch is drawn
    // over it.
    EXPECT_EQ(calls[0].args, (std::vector<int>{0, 0, 75, 21}));
    EXPECT_EQ(calls[0].crFill, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Swatch(calls), RGB(10, 20, 30));
    for (const DrawCall& c : calls)
        EXPECT_NE(c.kind, DrawCall::FocusRect) << "no focus, no focus rectangle";

    dlg.m_color.SetFocus();
    calls = d.PaintButton(IDC_T_COLOR);
    // Drawn last, inset by 2 pixels and so just outside the swatch, which is inset by 4.
    ASSERT_EQ(calls.back().kind, DrawCall::FocusRect);
    EXPECT_EQ(calls.back().args, (std::vector<int>{2, 2, 73, 19}));
    EXPECT_EQ(pelmora::GdiLiveObjects(), 0) << "brushes are released after painting";
}

} // namespace
