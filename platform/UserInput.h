// What a user's action on a dialog's control sends, as the original platform sends it: the one
// place where both UI backends, the scripted one for tests and the Qt one for real windows,
// turn a click, a key or a choice into the framework's messages, so that they cannot drift
// apart. Each takes the focus first, as the user's action does.
#pragma once

#include "platform/String.h"
#include "platform/Types.h"

namespace pelmora {

// A button click: BM_CLICK, which toggles an automatic check box and sends BN_CLICKED.
void AfxUserClick(HWND hButton);
// An edit's text replaced by what the user typed (GBK), then EN_CHANGE.
void AfxUserType(HWND hEdit, const CString& text);
// A combo box item chosen: CB_SETCURSEL, then CBN_SELCHANGE.
void AfxUserPick(HWND hCombo, int nIndex);
// A list row selected: LB_SETCURSEL, then LBN_SELCHANGE from a list with LBS_NOTIFY when the
// list took the row (a row it refuses, LB_ERR, sends nothing). TRUE when it took the row.
BOOL AfxUserSelectRow(HWND hList, int nRow);
// A double click on a row: the row selected as above, then LBN_DBLCLK from a list with
// LBS_NOTIFY, unless the selection already ended the dialog.
void AfxUserDoubleClickRow(HWND hList, int nRow);
// Esc: the dialog's IDCANCEL command, with the Cancel button's window where it has one.
void AfxUserCancel(HWND hDialog);
// The close box: WM_CLOSE.
void AfxUserClose(HWND hDialog);

} // namespace pelmora
