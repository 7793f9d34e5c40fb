/*
 * Supplies display measurements, system colours and rounded scaling. GetSystemMetrics asks the
 * current UI backend, while the fixed metrics and the colours come from constant tables.
 */
#include "platform/SysMetrics.h"

#include "platform/UiBackend.h"

#include <cstdint>
#include <limits>

int GetSystemMetrics(int nIndex) {
    return pelmora::AfxGetUiBackend().SystemMetric(nIndex);
}

int pelmora::AfxFixedSystemMetric(int nIndex) {
    switch (nIndex) {
    case SM_CXVSCROLL:
        return 17;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kDialogFrame;
    case SM_CYCAPTION:
        return kCaptionHeight;
    default:
        return 0;
    }
}

COLORREF GetSysColor(int nIndex) {
    switch (nIndex) {
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        return RGB(0, 36, 106);
    case COLOR_BTNFACE:
        return RGB(212, 208, 200);
    case COLOR_GRAYTEXT:
        return RGB(128, 128, 128);
    // Unknown indexes give 0, which is also black, so the two cannot be told apart.
    default:
        return 0;
    }
}

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
    std::int64_t p = std::int64_t(nNumber) * nNumerator;
    std::int64_t d = nDenominator;
    // The sign moves to the numerator so that adding d / 2 rounds correctly: 7 * 1 / -2 becomes -7
    // / 2, then -((7 + 1) / 2) = -4.
    if (d < 0) {
        p = -p;
        d = -d;
    }
    // Half away from zero.
    std::int64_t q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
    // -1 can also be a true quotient, so it does not prove an overflow.
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return int(q);
}
