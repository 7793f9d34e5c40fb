// System metrics and colours, and the fixed geometry of the headless backends. The metrics
// come from the UI backend in force: the headless backends answer with the fixed, documented
// numbers below so that layout and painting tests are exact; a backend with a real display
// answers from its own fonts and style.
#pragma once

#include "platform/Types.h"

inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_GRAYTEXT = 17;

// The UI backend's answer; the headless ones give AfxFixedSystemMetric's.
int GetSystemMetrics(int nIndex);
// COLOR_WINDOW white, COLOR_WINDOWTEXT black, COLOR_HIGHLIGHT RGB(0, 36, 106),
// COLOR_HIGHLIGHTTEXT white, COLOR_BTNFACE RGB(212, 208, 200), COLOR_GRAYTEXT RGB(128, 128, 128);
// 0 for others.
COLORREF GetSysColor(int nIndex);

namespace pelmora {

// SM_CXVSCROLL 17, SM_CXBORDER and SM_CYBORDER 1, SM_CXEDGE and SM_CYEDGE 2, SM_CXDLGFRAME and
// SM_CYDLGFRAME kDialogFrame, SM_CYCAPTION kCaptionHeight; 0 for others.
int AfxFixedSystemMetric(int nIndex);

// Dialog base units: a dialog unit is a quarter of kDialogBaseUnitX pixels across and an eighth
// of kDialogBaseUnitY pixels down.
inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 12;
// Where every dialog's client area starts on the screen.
inline constexpr int kDialogClientLeft = 100;
inline constexpr int kDialogClientTop = 100;
// The frame of a dialog with DS_MODALFRAME, and the height of a caption, outside the client area.
inline constexpr int kDialogFrame = 3;
inline constexpr int kCaptionHeight = 19;
// The default row height of list boxes and of a combo box's list.
inline constexpr int kListItemHeight = 16;
// The height of a closed drop-down combo box; the template's height is its dropped list's.
inline constexpr int kComboHeight = 22;

} // namespace pelmora
