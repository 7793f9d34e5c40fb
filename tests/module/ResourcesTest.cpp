/*
 * Checks the dialog templates, strings and version data of the loaded module against values
 * written out here by hand. The lookups go through the framework's module chain, except in the
 * last test, which takes the version block straight from the module's resources. Captions, control
 * texts and strings are converted from GBK to UTF-8 before they are compared, so a mismatch can
 * lie in the text or in a conversion. The dialog table feeds a parameterized test that runs once
 * per template; no window is opened.
 */
#include "module/Dialogs_p.h"
#include "module/Resource_p.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using pelmora::AfxToUtf8;
using pelmora::DialogTemplate;

// The styles below are compared for equality, not tested flag by flag, so a flag added to or
// dropped from a template must change here too.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kHeader = kChild | SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefPush = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
// The one button style here without WS_TABSTOP; a template that gave these owner-drawn buttons a
// tab stop would fail the comparison.
constexpr DWORD kPicker = kChild | BS_OWNERDRAW;
constexpr DWORD kLimit = kChild | WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP;

struct Control {
    const char* lpszClass;
    // -1 occurs several times within one dialog, so an ID cannot serve to look a control up; the
    // test pairs controls by position.
    int nID;
    const char* lpszText; // UTF-8
    DWORD dwStyle;
    short x, y, cx, cy;
};

struct Dialog {
    UINT nID;
    const char* lpszCaption;
    short cx, cy;
    // Must be in template order. In Win32 that is also the tab order, which can differ from the
    // layout: in IDD_VOLTPROP edit 1001 comes after buttons 1 and 2, although it sits above them
    // (y 22 against 80).
    std::vector<Control> controls;
};

const std::vector<Dialog> kDialogs = {
    {IDD_VOLTCOLOR,
     "电压颜色管理",
     241,
     197,
     {
         {"Static", -1, "电压等级：", kChild | SS_LEFT, 5, 4, 65, 8},
         {"Static", 1041, "下限", kHeader, 5, 17, 44, 12},
         {"Static", 1042, "上限", kHeader, 49, 17, 44, 12},
         {"Static", 1043, "宽度", kHeader, 93, 17, 19, 12},
         {"Static", 1044, "颜色", kHeader, 113, 17, 61, 12},
         {"ListBox", 1002, "",
          kChild | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
              LBS_SORT | LBS_NOTIFY,
          5, 29, 169, 164},
         {"Button", 1032, "警告(&W)", kCheck, 190, 54, 45, 14},
         {"Button", 1003, "增加(&A)...", kPush, 182, 80, 53, 14},
         {"Button", 1004, "编辑(&E)...", kPush, 182, 97, 53, 14},
         {"Button", 1006, "删除(&D)", kPush, 182, 114, 53, 14},
         {"Static", -1, "颜色", kChild | SS_CENTER | SS_SUNKEN, 182, 148, 53, 45},
         {"Button", 1027, "直流(&D)", kPicker, 182, 159, 53, 14},
         {"Button", 1028, "默认(&F)", kPicker, 182, 180, 53, 14},
         {"Button", 1026, "保存(&S)", kPush, 182, 4, 53, 14},
         {"Button", 1, "关闭", kDefPush, 182, 22, 53, 14},
     }},
    {IDD_VOLTPROP,
     "电压颜色属性",
     199,
     98,
     {
         {"Button", -1, "电压范围(kV)", kChild | BS_GROUPBOX, 5, 7, 187, 35},
         {"Static", -1, "上限(&U):", kChild | SS_CENTER, 12, 24, 38, 8},
         {"Edit", 1000, "", kLimit, 53, 22, 37, 12},
         {"Static", -1, "颜色(&C):", kChild | SS_RIGHT, 12, 52, 38, 8},
         {"Button", 1031, "颜色", kPicker, 54, 49, 44, 14},
         {"Static", -1, "宽度(&W):", kChild | SS_RIGHT, 110, 52, 33, 8},
         {"ComboBox", 1033, "", kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 145, 49, 37,
          66},
         {"Button", 1, "确认", kDefPush, 42, 80, 47, 14},
         {"Button", 2, "取消", kPush, 110, 80, 47, 14},
         {"Edit", 1001, "", kLimit, 145, 22, 37, 12},
         {"Static", -1, "下限(&D):", kChild | SS_CENTER, 105, 24, 38, 8},
         {"Static", -1, "", kChild | SS_ETCHEDHORZ, 5, 67, 187, 1},
     }},
    {IDD_VOLTAGES,
     "电压的颜色",
     206,
     175,
     {
         {"Static", -1, "电压等级：", kChild | SS_LEFT, 5, 4, 65, 8},
         {"Button", 1026, "保存(&S)", kPush, 150, 137, 50, 14},
         {"Button", 1, "关闭", kDefPush, 150, 157, 50, 14},
         {"Button", 1027, "直流", kPicker, 150, 15, 50, 14},
         {"Button", 1028, "默认", kPicker, 150, 33, 50, 14},
         {"Button", 1032, "警告(&W)", kCheck, 155, 51, 45, 13},
         {"SysListView32", 1034, "List1",
          kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 5, 15,
          138, 156},
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Dialog. Without it a parameter would be printed as raw bytes, pointers included.
void PrintTo(const Dialog& dlg, std::ostream* os) {
    *os << "template " << dlg.nID;
}

class DialogTemplateTest : public ::testing::TestWithParam<Dialog> {};

// The templates as the module chain holds them once the module is loaded: every text converted
// to GBK (a text that does not convert fails the load) and back to the source text.
TEST_P(DialogTemplateTest, MatchesTheLayout) {
    const Dialog& expected = GetParam();
    const DialogTemplate* pTemplate = pelmora::AfxFindDialogTemplate(expected.nID);
    ASSERT_NE(pTemplate, nullptr);
    EXPECT_EQ(AfxToUtf8(pTemplate->strCaption), expected.lpszCaption);
    EXPECT_EQ(pTemplate->dwStyle,
              WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    EXPECT_EQ(pTemplate->cx, expected.cx);
    EXPECT_EQ(pTemplate->cy, expected.cy);
    EXPECT_EQ(pTemplate->strFont, CString("\xCB\xCE\xCC\xE5")); // 宋体 in GBK
    EXPECT_EQ(pTemplate->wPointSize, 9);
    // Fatal on purpose: the loop indexes the template's items by the expected count, so a shorter
    // template would be read past its end.
    ASSERT_EQ(pTemplate->items.size(), expected.controls.size());
    for (size_t i = 0; i < expected.controls.size(); ++i) {
        const Control& want = expected.controls[i];
        const pelmora::DialogItem& got = pTemplate->items[i];
        // Names the control in each failure below, for example: control 2 "上限" in the first
        // dialog.
        SCOPED_TRACE("control " + std::to_string(i) + " \"" + want.lpszText + "\"");
        EXPECT_EQ(got.strClass, CString(want.lpszClass));
        EXPECT_EQ(got.nID, want.nID);
        EXPECT_EQ(AfxToUtf8(got.strText), want.lpszText);
        EXPECT_EQ(got.dwStyle, want.dwStyle);
        // As vectors, one failure shows all four numbers of both sides. The outer parentheses keep
        // the macro from splitting its arguments at the commas inside the braces.
        EXPECT_EQ((std::vector<short>{got.x, got.y, got.cx, got.cy}),
                  (std::vector<short>{want.x, want.y, want.cx, want.cy}));
    }
}

// The dialog ID becomes the test's suffix. GoogleTest requires unique names, so two table entries
// must not share an ID.
INSTANTIATE_TEST_SUITE_P(Module, DialogTemplateTest, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::to_string(info.param.nID); });

// The init list holds messages for controls, apart from the items themselves. Here it is a single
// CB_ADDSTRING with an empty text for the width box, while IDD_VOLTCOLOR has none.
TEST(ModuleResourcesTest, RangeDialogStartsWithOneEmptyWidthItem) {
    const DialogTemplate* pTemplate = pelmora::AfxFindDialogTemplate(IDD_VOLTPROP);
    ASSERT_NE(pTemplate, nullptr);
    ASSERT_EQ(pTemplate->init.size(), 1u);
    EXPECT_EQ(pTemplate->init[0].nID, IDC_WIDTH);
    EXPECT_EQ(pTemplate->init[0].nMessage, UINT(CB_ADDSTRING));
    EXPECT_TRUE(pTemplate->init[0].strText.IsEmpty());
    EXPECT_TRUE(pelmora::AfxFindDialogTemplate(IDD_VOLTCOLOR)->init.empty());
}

TEST(ModuleResourcesTest, StringTable) {
    // Texts are compared unformatted: 62006 keeps its %2.1f, which would print 13.8 as "13.8" and
    // 0.38 as "0.4". The newlines ending 62007 and 62008 belong to the text.
    const std::pair<UINT, const char*> strings[] = {
        {62001, "电压颜色配置文件格式不正确。"},
        {62002, "电压颜色(编辑)"},
        {62003, "电压颜色(增加)"},
        {62004, "此电压范围与其它的重叠，操作取消。"},
        {62005, "电压名称无效！请重新输入。"},
        {62006, "电压等级 (%2.1fkV) 不存在，您想输入它吗？"},
        {62007, "低电压范围的线宽不能大于高电压范围的线宽，\n"},
        {62008, "高电压范围的线宽不能小于低电压范围的线宽，\n"},
        {62009, "它的宽度将被自动地调整。"},
        {62010, "电压上限必须大于等于下限!"},
    };
    for (const auto& [nID, lpszText] : strings) {
        SCOPED_TRACE(nID);
        CString s;
        // A missing string ends the whole test, leaving the later ones unchecked; the trace tells
        // which ID it was.
        ASSERT_TRUE(s.LoadString(nID));
        EXPECT_EQ(AfxToUtf8(s), lpszText);
    }
}

// A host asks the framework's module chain for the version, by the module's name.
TEST(ModuleResourcesTest, VersionThroughTheChain) {
    const AFX_VERSIONINFO* pVersion = pelmora::AfxFindModuleVersion("Pelmora");
    ASSERT_NE(pVersion, nullptr);
    EXPECT_EQ(pelmora::AfxFormatVersion(pVersion->wFileVersion), "2.0.0.1");
    EXPECT_EQ(pelmora::AfxFindModuleVersion("NoSuchModule"), nullptr);
}

TEST(ModuleResourcesTest, VersionBlock) {
    const AFX_VERSIONINFO* pVersion = pelmora::ModuleResources().pVersion;
    ASSERT_NE(pVersion, nullptr);
    const std::vector<WORD> version = {2, 0, 0, 1};
    // Copied into vectors so that the four words are compared by value and printed on failure.
    EXPECT_EQ(std::vector<WORD>(pVersion->wFileVersion, pVersion->wFileVersion + 4), version);
    EXPECT_EQ(std::vector<WORD>(pVersion->wProductVersion, pVersion->wProductVersion + 4), version);
    EXPECT_EQ(pVersion->dwFileType, VFT_DLL);
    EXPECT_EQ(pVersion->dwFileOS, VOS__WINDOWS32);
    EXPECT_EQ(pVersion->dwFileFlags, VS_FF_PRIVATEBUILD);
    EXPECT_EQ(pVersion->wLanguage, 0x0804);
    EXPECT_EQ(pVersion->wCodePage, 1200);
}

} // namespace
