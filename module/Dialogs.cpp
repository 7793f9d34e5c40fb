// Dialog templates 280, 281 and 282 and the version block of the module.
#include "module/Dialogs_p.h"

#include "module/Resource_p.h"
#include "platform/Wnd.h"

#include <iterator>

namespace pelmora {
namespace {

// Every control is a visible child window.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDialogStyle =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kHeader = kChild | SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefPush = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
// Colour pickers paint themselves and take no tab stop.
constexpr DWORD kPicker = kChild | BS_OWNERDRAW;
constexpr DWORD kLimitEdit = kChild | WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP;
// The list's item data are the range pointers (no LBS_HASSTRINGS), and its scroll bar shows
// only while the rows overflow (no LBS_DISABLENOSCROLL).
constexpr DWORD kVoltageList = kChild | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT |
                               LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOTIFY;

constexpr const char* kFont = "宋体";

// The first layout of the colour table, which no code of the module opens.
const AFX_DLGITEMTEMPLATE kVoltages[] = {
    {WC_STATIC, IDC_STATIC, "电压等级：", kChild | SS_LEFT, 0, 5, 4, 65, 8},
    {WC_BUTTON, IDC_SAVE, "保存(&S)", kPush, 0, 150, 137, 50, 14},
    {WC_BUTTON, IDOK, "关闭", kDefPush, 0, 150, 157, 50, 14},
    {WC_BUTTON, IDC_DCCOLOR, "直流", kPicker, 0, 150, 15, 50, 14},
    {WC_BUTTON, IDC_DEFCOLOR, "默认", kPicker, 0, 150, 33, 50, 14},
    {WC_BUTTON, IDC_WARNING, "警告(&W)", kCheck, 0, 155, 51, 45, 13},
    {WC_LISTVIEW, IDC_VOLTAGE_VIEW, "List1",
     kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 5, 15,
     138, 156},
};

// The voltage colour dialog. The right edges of the four headers lie at 49, 93, 112 and 174
// dialog units; the list ends at 174 too, so the colour header ends where the list ends.
const AFX_DLGITEMTEMPLATE kVoltColor[] = {
    {WC_STATIC, IDC_STATIC, "电压等级：", kChild | SS_LEFT, 0, 5, 4, 65, 8},
    {WC_STATIC, IDC_HEADER_LOWER, "下限", kHeader, 0, 5, 17, 44, 12},
    {WC_STATIC, IDC_HEADER_UPPER, "上限", kHeader, 0, 49, 17, 44, 12},
    {WC_STATIC, IDC_HEADER_WIDTH, "宽度", kHeader, 0, 93, 17, 19, 12},
    {WC_STATIC, IDC_HEADER_COLOR, "颜色", kHeader, 0, 113, 17, 61, 12},
    {WC_LISTBOX, IDC_VOLTAGE_LIST, "", kVoltageList, 0, 5, 29, 169, 164},
    {WC_BUTTON, IDC_WARNING, "警告(&W)", kCheck, 0, 190, 54, 45, 14},
    {WC_BUTTON, IDC_ADD, "增加(&A)...", kPush, 0, 182, 80, 53, 14},
    {WC_BUTTON, IDC_EDIT, "编辑(&E)...", kPush, 0, 182, 97, 53, 14},
    {WC_BUTTON, IDC_DELETE, "删除(&D)", kPush, 0, 182, 114, 53, 14},
    {WC_STATIC, IDC_STATIC, "颜色", kChild | SS_CENTER | SS_SUNKEN, 0, 182, 148, 53, 45},
    {WC_BUTTON, IDC_DCCOLOR, "直流(&D)", kPicker, 0, 182, 159, 53, 14},
    {WC_BUTTON, IDC_DEFCOLOR, "默认(&F)", kPicker, 0, 182, 180, 53, 14},
    {WC_BUTTON, IDC_SAVE, "保存(&S)", kPush, 0, 182, 4, 53, 14},
    {WC_BUTTON, IDOK, "关闭", kDefPush, 0, 182, 22, 53, 14},
};

// The range dialog, its controls in tab order.
const AFX_DLGITEMTEMPLATE kVoltProp[] = {
    {WC_BUTTON, IDC_STATIC, "电压范围(kV)", kChild | BS_GROUPBOX, 0, 5, 7, 187, 35},
    {WC_STATIC, IDC_STATIC, "上限(&U):", kChild | SS_CENTER, 0, 12, 24, 38, 8},
    {WC_EDIT, IDC_UPPER, "", kLimitEdit, 0, 53, 22, 37, 12},
    {WC_STATIC, IDC_STATIC, "颜色(&C):", kChild | SS_RIGHT, 0, 12, 52, 38, 8},
    {WC_BUTTON, IDC_COLOR, "颜色", kPicker, 0, 54, 49, 44, 14},
    {WC_STATIC, IDC_STATIC, "宽度(&W):", kChild | SS_RIGHT, 0, 110, 52, 33, 8},
    {WC_COMBOBOX, IDC_WIDTH, "", kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 145, 49,
     37, 66},
    {WC_BUTTON, IDOK, "确认", kDefPush, 0, 42, 80, 47, 14},
    {WC_BUTTON, IDCANCEL, "取消", kPush, 0, 110, 80, 47, 14},
    {WC_EDIT, IDC_LOWER, "", kLimitEdit, 0, 145, 22, 37, 12},
    {WC_STATIC, IDC_STATIC, "下限(&D):", kChild | SS_CENTER, 0, 105, 24, 38, 8},
    {WC_STATIC, IDC_STATIC, "", kChild | SS_ETCHEDHORZ, 0, 5, 67, 187, 1},
};

// The width list starts with one empty item; the dialog empties it before filling it.
const AFX_DLGINITITEM kVoltPropInit[] = {
    {IDC_WIDTH, CB_ADDSTRING, ""},
};

} // namespace

const AFX_DLGTEMPLATE g_moduleDialogs[kModuleDialogCount] = {
    {IDD_VOLTAGES, "电压的颜色", kDialogStyle, 0, 0, 0, 206, 175, kFont, 9, kVoltages,
     int(std::size(kVoltages)), nullptr, 0},
    {IDD_VOLTCOLOR, "电压颜色管理", kDialogStyle, 0, 0, 0, 241, 197, kFont, 9, kVoltColor,
     int(std::size(kVoltColor)), nullptr, 0},
    {IDD_VOLTPROP, "电压颜色属性", kDialogStyle, 0, 0, 0, 199, 98, kFont, 9, kVoltProp,
     int(std::size(kVoltProp)), kVoltPropInit, int(std::size(kVoltPropInit))},
};

// 2.0.0.1, a private build of a DLL for 32-bit Windows; Chinese (PRC) strings in UTF-16.
const AFX_VERSIONINFO g_moduleVersion = {
    {2, 0, 0, 1}, {2, 0, 0, 1}, VFT_DLL, VOS__WINDOWS32, VS_FF_PRIVATEBUILD, 0x0804, 1200,
};

} // namespace pelmora
