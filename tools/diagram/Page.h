// Pictures on paper: PDF pages of a standard size, the picture fitted inside the margins above
// a title block, and strokes never thinner than a printer can show.
#pragma once

#include "platform/qt/PictureWriter.h"

#include <QPageSize>
#include <QRect>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace pelmora::diagram {

// The narrowest stroke on a page, in millimetres: a scaled-down line stays visible.
constexpr double kMinStrokeMm = 0.13;
// Around the drawing on every side.
constexpr double kPageMarginMm = 10;
// The title block's height with the gap above it.
constexpr double kTitleBlockMm = 18;

// What the title block says, in UTF-8; an empty field is left out.
struct TitleBlock {
    std::string title;
    std::string source; // the file drawn
    std::string table;  // the voltage-colour file
    std::string date;   // YYYY-MM-DD
};

struct PageSetup {
    QPageSize::PageSizeId size = QPageSize::A4;
    bool bLandscape = false;
    std::optional<TitleBlock> titleBlock;
};

// "A4", "A3" or "A2", each with "-landscape" or "-portrait" (the default), in either case.
std::optional<PageSetup> ParsePage(const std::string& name);

// The date for a title block: SOURCE_DATE_EPOCH when the environment sets it (for builds and
// tests that must come out the same), else today, in UTC.
std::string TitleDate();

// One page: a picture of nWidth by nHeight drawing units, drawn by the function; source is the
// part of it that goes on the page (the whole picture when empty).
struct PagePicture {
    int nWidth = 0;
    int nHeight = 0;
    int nScale = 1; // the target's mapping, as a PictureWriter of that scale sets it
    QRect source;
    PictureWriter::DrawFunction draw;
};

// Writes the pictures as the pages of one PDF, each scaled to fit the page inside its margins
// (and above the title block, when there is one) and centred, the shapes as vector paths no
// thinner than kMinStrokeMm. The file is replaced only once all of it is written. False, with
// the reason, when it cannot be written.
bool WritePdfPages(const QString& path, const PageSetup& setup,
                   const std::vector<PagePicture>& pages, QString* pError);

// The part of the picture that the drawing inks, found on an image drawn at nScale with no
// background (smooth, when bSmooth); in drawing units at nScale, grown by nPad on each side
// and kept inside the picture. Empty when nothing is drawn.
QRect DrawnArea(int nWidth, int nHeight, int nScale, bool bSmooth,
                const PictureWriter::DrawFunction& draw, int nPad = 0);

} // namespace pelmora::diagram
