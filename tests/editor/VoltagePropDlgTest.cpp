#include "editor/VoltagePropDlg.h"

#include "Support.h"
#include "editor/EditorSupport.h"
#include "voltage/Voltage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pelmora::DialogDriver;
using pelmora::test::Range;
using pelmora::test::TestBackend;

// The list runs downwards, so the index of a width is 5 minus the width: 3 is at index 2 and 0 at
// index 5.
const std::vector<std::string> kWidths = {"5", "4", "3", "2", "1", "0"};

// What the dialog shows when it opens, for a new range and for ranges being edited.
TEST(CVoltagePropDlgTest, ShowsTheRange) {
    struct Case {
        const char* name;
        CVoltage range;
        BOOL bAdd;
        const char *caption, *upper, *lower;
        int nSelection; // index in the list 5..0; -1 none
    };
    // A default range opens with index 4, width 1. A width above the list is shown as the largest,
    // so 7 selects index 0, while a negative one selects nothing.
    const Case kCases[] = {
        {"new", CVoltage(), TRUE, "电压颜色(增加)", "0", "0", 4},
        {"edited", Range(110, 66, 3, 0x123456), FALSE, "电压颜色(编辑)", "110", "66", 2},
        {"six digits", Range(1234.567f, 13.8f, 0), FALSE, "电压颜色(编辑)", "1234.57", "13.8", 5},
        {"too wide", Range(500, 220, 7), FALSE, "电压颜色(编辑)", "500", "220", 0},
        {"negative width", Range(500, 220, -1), FALSE, "电压颜色(编辑)", "500", "220", -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestBackend ui;
        // The constructor takes a pointer to a range that is not const, so each case works on its
        // own copy.
        CVoltage range = c.range;
        CVoltagePropDlg dlg(&range, c.bAdd);
        // The colour is already in the button before the dialog is opened.
        EXPECT_EQ(dlg.m_btnColor.GetColor(), c.range.m_crColor);
        ui.RunDialog(IDD_VOLTPROP, [&](CDialog& d) {
            DialogDriver drv(d);
            EXPECT_EQ(drv.Caption(), c.caption);
            EXPECT_EQ(drv.Text(IDC_UPPER), c.upper);
            EXPECT_EQ(drv.Text(IDC_LOWER), c.lower);
            // The template's empty item is gone.
            EXPECT_EQ(drv.ComboItems(IDC_WIDTH), kWidths);
            EXPECT_EQ(drv.ComboSelection(IDC_WIDTH), c.nSelection);
            drv.PressEscape();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// OK reads the limits as atof does, full-width digits as digits, and takes the selected width; the
// range itself is never written.
TEST(CVoltagePropDlgTest, OkStoresTheValuesTyped) {
    struct Case {
        const char *upper, *lower;
        float fUpper, fLower;
    };
    const Case kCases[] = {
        {"0.7", "0.7", 0.7f, 0.7f},    // equal limits pass
        {"abc", "", 0, 0},             // no number reads as 0
        {"  12.5kV", "-3", 12.5f, -3}, // blanks skipped, the rest after the number ignored
        {"1e3", "+220", 1000, 220},
        {"nan", " -inf", 0, 0},       // no decimal digits: not a number at all
        {"0x20", "infinity", 0, 0},   // hex stops after its 0
        {"5.e1x", "-.5e", 50, -0.5f}, // an exponent without digits is left out
        {".", "-", 0, 0},
        {"１１０", "３５．５", 110, 35.5f},     // full-width, as an input method types them
        {"　２２０ｋＶ", "－１Ｅ１", 220, -10}, // its space, minus and exponent too
        {"1１0", "２。５", 110, 2},             // mixed; the ideographic full stop is no point
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.upper) + " / " + c.lower);
        TestBackend ui;
        CVoltage range = Range(500, 220, 4, 0x0000FF);
        CVoltagePropDlg dlg(&range, FALSE);
        ui.RunDialog(IDD_VOLTPROP, [&](CDialog& d) {
            DialogDriver drv(d);
            drv.Type(IDC_UPPER, c.upper);
            drv.Type(IDC_LOWER, c.lower);
            drv.PickComboItem(IDC_WIDTH, "0");
            drv.ChooseColor(IDC_COLOR, 0x00FF00);
            drv.PressEnter();
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_fUpper, c.fUpper);
        EXPECT_EQ(dlg.m_fLower, c.fLower);
        EXPECT_EQ(dlg.m_nWidth, 0);
        EXPECT_EQ(dlg.m_btnColor.GetColor(), 0x00FF00u);
        EXPECT_EQ(range.m_fUpper, 500);
        EXPECT_EQ(range.m_fLower, 220);
        EXPECT_EQ(range.m_nWidth, 4);
        EXPECT_EQ(range.m_crColor, 0x0000FFu);
    }
}

TEST(CVoltagePropDlgTest, OkWithoutChangesStoresWhatWasShown) {
    TestBackend ui;
    // Opening and confirming is not lossless. The limit is shown as "1234.57" and read back from
    // that text, so the last digit of 1234.567 is lost, and the width 7 is already cut to 5 by the
    // constructor.
    CVoltage range = Range(1234.567f, 0.38f, 7);
    CVoltagePropDlg dlg(&range, FALSE);
    EXPECT_EQ(dlg.m_nWidth, 5);
    ui.RunDialog(IDD_VOLTPROP, [](CDialog& d) { DialogDriver(d).PressEnter(); });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_fUpper, 1234.57f);
    EXPECT_EQ(dlg.m_fLower, 0.38f);
    EXPECT_EQ(dlg.m_nWidth, 5);
}

TEST(CVoltagePropDlgTest, UpperBelowLowerKeepsTheDialogOpen) {
    TestBackend ui;
    CVoltage range = Range(66, 35, 3);
    CVoltagePropDlg dlg(&range, FALSE);
    ui.RunDialog(IDD_VOLTPROP, [&](CDialog& d) {
        DialogDriver drv(d);
        drv.Type(IDC_UPPER, "110");
        drv.Type(IDC_LOWER, "220");
        drv.PickComboItem(IDC_WIDTH, "1");
        // Set up before Enter is pressed, because the message box comes up while that key is being
        // handled.
        ui.AnswerMessageBox(IDOK, "电压上限必须大于等于下限!", MB_OK | MB_ICONERROR);
        drv.PressEnter();
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(drv.Text(IDC_UPPER), "110");
        EXPECT_EQ(drv.Text(IDC_LOWER), "220");
        // The limits are compared before anything is stored: 110 is below 220, so even the width 1
        // picked above has not reached the member.
        EXPECT_EQ(dlg.m_fUpper, 66);
        EXPECT_EQ(dlg.m_fLower, 35);
        EXPECT_EQ(dlg.m_nWidth, 3);
        // Corrected, it goes through.
        drv.Type(IDC_LOWER, "110");
        drv.PressEnter();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Equal limits are enough to pass, and the width picked before the refusal is still selected
    // and gets stored now.
    EXPECT_EQ(dlg.m_fUpper, 110);
    EXPECT_EQ(dlg.m_fLower, 110);
    EXPECT_EQ(dlg.m_nWidth, 1);
}

TEST(CVoltagePropDlgTest, CancelKeepsTheMembers) {
    TestBackend ui;
    CVoltage range = Range(110, 66, 3, 0x00AA00);
    CVoltagePropDlg dlg(&range, FALSE);
    ui.RunDialog(IDD_VOLTPROP, [](CDialog& d) {
        DialogDriver drv(d);
        drv.Type(IDC_UPPER, "500");
        drv.Type(IDC_LOWER, "220");
        drv.PickComboItem(IDC_WIDTH, "5");
        drv.Click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // These are the values the constructor took from the range; what was typed stayed in the
    // controls.
    EXPECT_EQ(dlg.m_fUpper, 110);
    EXPECT_EQ(dlg.m_fLower, 66);
    EXPECT_EQ(dlg.m_nWidth, 3);
    EXPECT_EQ(dlg.m_nTitleID, UINT(IDS_VOLTPROP_EDIT));
}

} // namespace
