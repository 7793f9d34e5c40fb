/*
 * Lays drawings out on PDF pages measured in 1200ths of an inch, and finds which part of a drawing
 * carries ink. A page request is parsed into a PageSetup, which WritePdfPages applies to the whole
 * document. For each page it takes the margins off, lets the title block claim the bottom of what
 * is left, and fits the picture into the rest through the painter's transform. The PDF reaches its
 * path only by the commit at the end, so a failure before that leaves an existing file as it was.
 */
#include "Page.h"

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

namespace pelmora::diagram {
namespace {

// Page coordinates: 1200 units an inch, fine enough for any stroke.
constexpr int kPageDpi = 1200;

// Millimetres to page units: 25.4 mm gives 1200, and a 7 mm row about 331.
double Mm(double mm) {
    return mm / 25.4 * kPageDpi;
}

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The font of the library's texts, at a height in page units.
QFont TitleFont(double dHeight) {
    // The size is in pixels, which here are page units. The floor of 1 is there because Qt rejects
    // a pixel size of 0, which truncation would give for a height below one unit.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(std::max(1, int(dHeight)));
    return font;
}

// The title block across the bottom of the area: the title on the first row, then the
// drawing's file, the colour table and the date; its height.
double DrawTitleBlock(QPainter& painter, const QRectF& area, const TitleBlock& t) {
    const double rowHeight = Mm(7), height = 2 * rowHeight;
    // Page y grows downwards, so the block is measured up from the area's bottom edge.
    const QRectF block(area.left(), area.bottom() - height, area.width(), height);
    painter.save();
    QPen pen(Qt::black);
    pen.setWidthF(Mm(0.35));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(block);
    pen.setWidthF(Mm(0.18));
    painter.setPen(pen);
    const double y = block.top() + rowHeight;
    painter.drawLine(QPointF(block.left(), y), QPointF(block.right(), y));
    const double third = block.width() / 3;
    for (int i = 1; i < 3; ++i)
        painter.drawLine(QPointF(block.left() + i * third, y),
                         QPointF(block.left() + i * third, block.bottom()));
    // Draws one label and its value. The label's width is measured while its own font is set, and
    // the value starts after it. A value too long for the rest of the cell loses its middle, so a
    // path keeps its beginning and its file name's end.
    auto cell = [&](const QRectF& rc, const QString& label, const std::string& value,
                    double dSize) {
        const QRectF inner = rc.adjusted(Mm(2), 0, -Mm(2), 0);
        painter.setFont(TitleFont(Mm(2.6)));
        const double labelWidth = painter.fontMetrics().horizontalAdvance(label + "  ");
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.setFont(TitleFont(dSize));
        const QRectF rest = inner.adjusted(labelWidth, 0, 0, 0);
        painter.drawText(
            rest, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(Text(value), Qt::ElideMiddle, int(rest.width())));
    };
    cell(QRectF(block.left(), block.top(), block.width(), rowHeight), QStringLiteral("图名"),
         t.title, Mm(4));
    cell(QRectF(block.left(), y, third, rowHeight), QStringLiteral("文件"), t.source, Mm(2.6));
    cell(QRectF(block.left() + third, y, third, rowHeight), QStringLiteral("电压颜色"), t.table,
         Mm(2.6));
    cell(QRectF(block.left() + 2 * third, y, third, rowHeight), QStringLiteral("日期"), t.date,
         Mm(2.6));
    painter.restore();
    return height;
}

} // namespace

std::optional<PageSetup> ParsePage(const std::string& name) {
    std::string s = name;
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // may hold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    PageSetup setup;
    const size_t dash = s.find('-');
    // Without a dash the count is npos and the whole name is the size. "a4-" does have a dash, so
    // its empty orientation is refused.
    const std::string size = s.substr(0, dash);
    if (dash != std::string::npos) {
        const std::string orientation = s.substr(dash + 1);
        if (orientation == "landscape")
            setup.bLandscape = true;
        else if (orientation != "portrait")
            return std::nullopt;
    }
    if (size == "a4")
        setup.size = QPageSize::A4;
    else if (size == "a3")
        setup.size = QPageSize::A3;
    else if (size == "a2")
        setup.size = QPageSize::A2;
    else
        return std::nullopt;
    return setup;
}

std::string TitleDate() {
    std::time_t t = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        char* pEnd = nullptr;
        const long long n = std::strtoll(epoch, &pEnd, 10);
        // The whole value must be a number: "86400" gives 1970-01-02, while "12x" or a negative
        // number leaves the current time in place.
        if (*pEnd == '\0' && n >= 0)
            t = std::time_t(n);
    }
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

bool WritePdfPages(const QString& path, const PageSetup& setup,
                   const std::vector<PagePicture>& pages, QString* pError) {
    auto fail = [&](const QString& why) {
        if (pError)
            *pError = why;
        return false;
    };
    EnsureGuiApplication();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write '%1': %2").arg(path, file.errorString()));
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(kPageDpi);
        pdf.setCreator(QStringLiteral("pelmora"));
        if (setup.titleBlock)
            pdf.setTitle(Text(setup.titleBlock->title));
        pdf.setPageLayout(
            QPageLayout(QPageSize(setup.size),
                        setup.bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                        QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            file.cancelWriting();
            return fail(QStringLiteral("cannot write '%1' as PDF").arg(path));
        }
        for (size_t i = 0; i < pages.size(); ++i) {
            const PagePicture& p = pages[i];
            // Beginning to paint has already opened the first page; a call for it too would put a
            // blank page in front.
            if (i)
                pdf.newPage();
            QRectF area(Mm(kPageMarginMm), Mm(kPageMarginMm), pdf.width() - 2 * Mm(kPageMarginMm),
                        pdf.height() - 2 * Mm(kPageMarginMm));
            // The call both draws the block and returns its 14 mm height; with the 4 mm gap the
            // picture gives up 18 mm.
            if (setup.titleBlock)
                area.setBottom(area.bottom() - DrawTitleBlock(painter, area, *setup.titleBlock) -
                               Mm(4));
            // The smaller ratio lets both sides fit. A 1000 by 500 source in a 9000 by 12000 area
            // gets s = 9, covers 9000 by 4500 and is moved down by 3750 to be centred.
            const QRect source = p.source.isEmpty() ? QRect(0, 0, p.nWidth, p.nHeight) : p.source;
            const double s =
                std::min(area.width() / source.width(), area.height() / source.height());
            painter.save();
            painter.translate(area.left() + (area.width() - source.width() * s) / 2,
                              area.top() + (area.height() - source.height() * s) / 2);
            painter.scale(s, s);
            // The transform set last acts first on a point: the source's corner goes to the
            // origin, then is scaled, then centred. The clip that follows is therefore in source
            // coordinates.
            painter.translate(-source.left(), -source.top());
            painter.setClipRect(source);
            {
                QtPainterTarget target(&painter);
                target.SetMapping(QPoint(0, 0), p.nScale);
                target.SetSmooth(true);
                // The painter multiplies widths by s, so the minimum is divided by it: 0.13 mm is
                // about 6.14 page units, or 0.68 at s = 9.
                target.SetMinimumPenWidth(Mm(kMinStrokeMm) / s);
                CDC dc(&target);
                if (p.draw)
                    p.draw(dc, target);
            }
            painter.restore();
        }
        painter.end();
    }
    // The commit also fails when an earlier write did, such as on a full disk, so write errors
    // surface here.
    if (!file.commit())
        return fail(QStringLiteral("cannot write '%1': %2").arg(path, file.errorString()));
    return true;
}

QRect DrawnArea(int nWidth, int nHeight, int nScale, bool bSmooth,
                const PictureWriter::DrawFunction& draw, int nPad) {
    PictureWriter writer(nWidth, nHeight);
    writer.SetScale(nScale);
    writer.SetSmooth(bSmooth);
    writer.SetTransparent(true);
    const QImage image = writer.Image(draw);
    // The bounds start inside out, so the first inked pixel sets all four, and right stays -1 if
    // there is none. Any alpha above 0 counts as ink, including the faint edge of a smoothed
    // stroke.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return QRect();
    // Both corners are inclusive, so a single pixel gives a 1 by 1 rectangle. Padding comes before
    // the intersection, which cuts off what it pushes past the image.
    return QRect(QPoint(left, top), QPoint(right, bottom))
        .adjusted(-nPad, -nPad, nPad, nPad)
        .intersected(QRect(0, 0, image.width(), image.height()));
}

} // namespace pelmora::diagram
