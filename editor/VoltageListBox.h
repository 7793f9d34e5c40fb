// CVoltageListBox: the owner-drawn, sorted list of voltage ranges in the voltage colour dialog.
#pragma once

#include "platform/Controls.h"

// One row per range, from the highest upper limit down. Each row's item data is a CVoltage*
// that the document's array owns; the list never copies or frees a range and keeps no text,
// so a row shows the range's values as they are when it is painted.
class CVoltageListBox : public CListBox {
public:
    CVoltageListBox();

    // Paints one row: lower limit, upper limit, width and a colour swatch, in a grey grid.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Orders rows by upper limit, highest first: -1 when the first sorts before the second.
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;

    // Right edges of the four columns (lower limit, upper limit, width, colour) in the list's
    // client pixels, written by the dialog. Painting uses the first three; the fourth records
    // where the dialog put the colour header's right edge.
    int m_nEdge[4];
};
