// Dialog templates as data: what a module's resource script holds for a dialog, its controls
// and its initialisation data. A module lists them in its AFX_MODULE_RESOURCES with UTF-8
// texts; the module chain converts them to GBK once, at load, and backends build windows from
// the converted form.
#pragma once

#include "platform/String.h"
#include "platform/Types.h"

#include <vector>

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;

// Dialog styles.
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_MODALFRAME = 0x80;

// Static controls.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ETCHEDHORZ = 0x10;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr DWORD SS_SUNKEN = 0x1000;

// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;

// Edit controls.
inline constexpr DWORD ES_LEFT = 0x0;
inline constexpr DWORD ES_CENTER = 0x1;
inline constexpr DWORD ES_RIGHT = 0x2;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80;

// List boxes.
inline constexpr DWORD LBS_NOTIFY = 0x1;
inline constexpr DWORD LBS_SORT = 0x2;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
inline constexpr DWORD LBS_HASSTRINGS = 0x40;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x100;
inline constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;

// Combo boxes.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x3;
inline constexpr DWORD CBS_SORT = 0x100;

// List views (dialog 280 only).
inline constexpr DWORD LVS_REPORT = 0x1;
inline constexpr DWORD LVS_SINGLESEL = 0x4;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x8;

// Control window classes.
inline constexpr const char* WC_BUTTON = "Button";
inline constexpr const char* WC_EDIT = "Edit";
inline constexpr const char* WC_STATIC = "Static";
inline constexpr const char* WC_LISTBOX = "ListBox";
inline constexpr const char* WC_COMBOBOX = "ComboBox";
inline constexpr const char* WC_LISTVIEW = "SysListView32";

// One control of a dialog template. Positions and sizes are in dialog units.
struct AFX_DLGITEMTEMPLATE {
    const char* lpszClass; // one of the WC_ names
    int nID;               // -1 for a control that no code addresses
    const char* lpszText;  // UTF-8 in the source
    DWORD dwStyle;
    DWORD dwExStyle;
    short x, y, cx, cy;
};

// The messages of initialisation data.
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT LB_ADDSTRING = 0x0180;

// One message of a template's initialisation data, sent to a control after it is created
// (CB_ADDSTRING or LB_ADDSTRING with the text).
struct AFX_DLGINITITEM {
    int nID;
    UINT nMessage;
    const char* lpszText; // UTF-8 in the source
};

struct AFX_DLGTEMPLATE {
    UINT nID;
    const char* lpszCaption; // UTF-8 in the source
    DWORD dwStyle;
    DWORD dwExStyle;
    short x, y, cx, cy;
    const char* lpszFont; // UTF-8 in the source
    WORD wPointSize;
    const AFX_DLGITEMTEMPLATE* pItems;
    int nItems;
    const AFX_DLGINITITEM* pInit;
    int nInit;
};

namespace pelmora {

// A template after conversion: the same data with every text in GBK.
struct DialogItem {
    CString strClass;
    int nID;
    CString strText;
    DWORD dwStyle;
    DWORD dwExStyle;
    short x, y, cx, cy;
};

struct DialogInit {
    int nID;
    UINT nMessage;
    CString strText;
};

struct DialogTemplate {
    UINT nID;
    CString strCaption;
    DWORD dwStyle;
    DWORD dwExStyle;
    short x, y, cx, cy;
    CString strFont;
    WORD wPointSize;
    std::vector<DialogItem> items;
    std::vector<DialogInit> init;
};

// The template nID from the most recently linked module that has it; nullptr when none has.
const DialogTemplate* AfxFindDialogTemplate(UINT nID);

} // namespace pelmora
