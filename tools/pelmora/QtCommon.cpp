/*
 * Turns a drawing function into a PNG, SVG or PDF, in a file or on standard output, and reads the
 * output options that go with it. A caller takes the options one at a time, checks them together
 * once the format is known, starts Qt, describes the picture as a frame and hands it to
 * WriteOutput. That function either lays the picture out on a PDF page or crops and resizes it for
 * a PictureWriter. The writing functions return false with the reason in error and print nothing
 * themselves, so the caller has to report it.
 */
#include "Commands.h"

#include "platform/qt/PictureWriter.h"

#include "Page.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::tool {

// Has to run before anything is painted. Values the user has set in the environment are kept; only
// unset or empty variables are filled in.
bool StartQtForPictures() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt falls back on a runtime folder of its own when the environment names none, and says
    // so on stderr; the tool names that folder itself, made private as Qt wants it.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The user id in the name gives each user a folder of their own below the shared temporary
        // folder.
        const QByteArray dir =
            QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(qulonglong(getuid()));
        // An existing folder is accepted as well, so the second run works like the first. The
        // checks after mkdir apply to both cases: a real directory, owned by this user, with mode
        // exactly 0700. When one of them fails the variable stays unset and Qt makes its own
        // choice.
        struct stat st;
        if ((mkdir(dir.constData(), 0700) == 0 || errno == EEXIST) &&
            stat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
            (st.st_mode & 0777) == 0700)
            qputenv("XDG_RUNTIME_DIR", dir);
    }
    return EnsureGuiApplication();
}

} // namespace pelmora::tool

namespace pelmora::tool {

// For "-" the requested format counts, with png as the default. For a file only the suffix counts,
// in any case: "Plan.PDF" gives "pdf", and "plan.jpg" gives an empty string, which the caller has
// to treat as an error.
std::string PictureFormat(const std::string& out, const std::string& format) {
    if (out == "-")
        return format.empty() ? "png" : format;
    const std::string suffix =
        QFileInfo(QString::fromStdString(out)).suffix().toLower().toStdString();
    return suffix == "png" || suffix == "svg" || suffix == "pdf" ? suffix : std::string();
}

// The writers name the file, which the tool's line names already as its subject: "'x.png':
// …" loses its name, "cannot write 'x.png' as PNG" says "it".
static std::string WithoutName(QString why, const std::string& out) {
    // The prefix is the quoted name plus the two characters ": ", hence the + 2 below. It is
    // removed first; otherwise the general replacement would turn "'x.png': no space" into "it: no
    // space".
    const QString quoted = QStringLiteral("'%1'").arg(QString::fromStdString(out));
    if (why.startsWith(quoted + QStringLiteral(": ")))
        why.remove(0, quoted.size() + 2);
    return why.replace(quoted, QStringLiteral("it")).toStdString();
}

// The format matters for "-" only, since a file is written by its path alone. The error text is
// set only when the result is false.
bool WritePicture(const PictureWriter& writer, const std::string& out, const std::string& format,
                  const PictureWriter::DrawFunction& draw, std::string& error) {
    QString why;
    if (out != "-") {
        if (writer.Write(QString::fromStdString(out), draw, &why))
            return true;
        error = WithoutName(why, out);
        return false;
    }
    // Standard output: the picture is made whole in memory first, so a failure leaves nothing
    // half written on the pipe.
    QByteArray bytes;
    if (!writer.Encode(QString::fromStdString(format), draw, bytes, &why)) {
        error = why.toStdString();
        return false;
    }
    // The flush belongs to the test: fwrite may only have filled the buffer, and a full disk or
    // closed pipe then shows up in fflush.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0) {
        error = "cannot write to standard output";
        return false;
    }
    return true;
}

bool ParseBackground(const std::string& s, PictureWriter& writer) {
    if (s == "transparent") {
        writer.SetTransparent(true);
        return true;
    }
    // A colour that does not parse returns false before the writer is touched.
    COLORREF cr;
    if (!ParseColorArgument(s, cr))
        return false;
    writer.SetBackground(cr);
    return true;
}

} // namespace pelmora::tool

namespace pelmora::tool {

namespace {

// Writes the file through the function, or, for "-", into a scratch folder first and then
// whole to standard output, so that a failure leaves nothing half written on the pipe.
bool WriteVia(const std::string& out, const std::string& format,
              const std::function<bool(const QString& path, QString* pWhy)>& write,
              std::string& error) {
    QString why;
    if (out != "-") {
        if (write(QString::fromStdString(out), &why))
            return true;
        error = WithoutName(why, out);
        return false;
    }
    // The folder is removed with its content when dir goes out of scope, on the error returns too.
    // The file name carries the format as its extension because the write function receives
    // nothing but a path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromStdString("picture." + format));
    if (!dir.isValid() || !write(path, &why)) {
        error = dir.isValid() ? why.toStdString() : "cannot make a scratch folder";
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read the scratch picture";
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0) {
        error = "cannot write to standard output";
        return false;
    }
    return true;
}

// The length and the two dashes fix the layout, and the trailing %c must find nothing: sscanf
// returns 3 for "2024-05-17", while a leftover character would make it 4. "2024-13-01" fails on
// the month.
bool IsDate(const std::string& s) {
    int y, m, d;
    char extra;
    return s.size() == 10 && std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) == 3 &&
           s[4] == '-' && s[7] == '-' && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

} // namespace

// Returns 1 when the option was taken, 0 when it is not one of these and the caller should try its
// own, and -1 with error set when its value is missing or wrong. On return i stands on the last
// argument used, so the caller's loop steps on as usual.
int TakeOutputOption(const Args& args, size_t& i, OutputOptions& o, std::string& error) {
    const std::string& a = args[i];
    if (a == "--crop") {
        o.bCrop = true;
        return 1;
    }
    if (a != "--page" && a != "--dpi" && a != "--date")
        return 0;
    if (i + 1 >= args.size()) {
        error = "option '" + a + "' needs a value";
        return -1;
    }
    const std::string& v = args[++i];
    if (a == "--page") {
        o.page = diagram::ParsePage(v);
        if (!o.page) {
            error = "--page takes A4, A3 or A2, each with -landscape or -portrait, not '" + v + "'";
            return -1;
        }
    } else if (a == "--dpi") {
        long long n;
        if (!ParseWhole(v, kMinDpi, kMaxDpi, n)) {
            error = "--dpi takes a whole number from " + std::to_string(kMinDpi) + " to " +
                    std::to_string(kMaxDpi) + ", not '" + v + "'";
            return -1;
        }
        o.dpi = int(n);
    } else {
        if (!IsDate(v)) {
            error = "--date takes a date YYYY-MM-DD, not '" + v + "'";
            return -1;
        }
        o.date = v;
    }
    return 1;
}

// Needs error to be empty on entry, because the result is read from it. The first conflict found
// is the one reported. A --dpi of 144 needs --smooth, since 144 / 96 = 1.5 and a pixel cannot
// become one and a half; 192 gives 2 and passes.
bool CheckOutputOptions(const OutputOptions& o, const std::string& format, bool bSmooth,
                        bool bBackground, std::string& error) {
    if (o.page && format != "pdf")
        error = "--page goes with a PDF";
    else if (o.page && bBackground)
        error = "--page prints on white paper; --background goes with a picture";
    else if (!o.date.empty() && !o.page)
        error = "--date goes with --page, for the title block";
    else if (o.dpi && format != "png")
        error = "--dpi goes with a PNG; SVG and PDF hold vector shapes";
    else if (o.dpi && *o.dpi % 96 != 0 && !bSmooth)
        error = "--dpi keeps the original pixels at multiples of 96 only (96, 192, 288, ...); "
                "give --smooth for " +
                std::to_string(*o.dpi);
    return error.empty();
}

// The width and height come in unscaled and are stored in pixels. The result of ParseColorArgument
// is not looked at, so the background has to be checked before the call.
PictureFrame SceneFrame(int nWidth, int nHeight, int nScale, bool bSmooth,
                        const std::string& format, const std::string& background) {
    PictureFrame frame;
    frame.nWidth = nWidth * nScale;
    frame.nHeight = nHeight * nScale;
    frame.nScale = nScale;
    frame.bSmooth = bSmooth || format != "png";
    if (background == "transparent")
        frame.bTransparent = true;
    else if (!background.empty())
        ParseColorArgument(background, frame.crBackground);
    return frame;
}

bool WriteOutput(const PictureFrame& frame, const OutputOptions& o, diagram::TitleBlock titleBlock,
                 const std::string& out, const std::string& format,
                 const PictureWriter::DrawFunction& draw, std::string& error) {
    const bool bVector = format != "png";
    QRect area(0, 0, frame.nWidth, frame.nHeight);
    // The crop area is measured in frame pixels, before any --dpi factor, with the same smoothing
    // the final picture uses.
    if (o.bCrop) {
        area = diagram::DrawnArea(frame.nWidth, frame.nHeight, frame.nScale,
                                  frame.bSmooth || bVector, draw);
        if (area.isEmpty()) {
            error = "the picture is empty; there is nothing to crop to";
            return false;
        }
    }
    // The page branch ignores --dpi, which CheckOutputOptions allows for PNG only, while a page
    // needs PDF.
    if (o.page) {
        diagram::PageSetup setup = *o.page;
        if (titleBlock.date.empty())
            titleBlock.date = o.date.empty() ? diagram::TitleDate() : o.date;
        setup.titleBlock = titleBlock;
        const std::vector<diagram::PagePicture> pages = {
            {frame.nWidth, frame.nHeight, frame.nScale, o.bCrop ? area : QRect(), draw}};
        return WriteVia(
            out, format,
            [&](const QString& path, QString* pWhy) {
                return diagram::WritePdfPages(path, setup, pages, pWhy);
            },
            error);
    }
    // At another resolution every pixel of the picture becomes k by k pixels: the original
    // pixels, bigger, when k is whole.
    const double k = o.dpi ? *o.dpi / 96.0 : 1.0;
    // An area of 100 x 50 at 300 dpi has k = 3.125 and becomes 313 x 156 pixels. The sizes stay
    // doubles until the limit has been tested, so a huge product cannot overflow an int.
    const double w = std::round(area.width() * k), h = std::round(area.height() * k);
    if (w * h > double(kMaxOutputPixels)) {
        error = "a picture of " + std::to_string(qint64(w)) + " x " + std::to_string(qint64(h)) +
                " pixels is too large; give a smaller --dpi";
        return false;
    }
    PictureWriter writer{int(w), int(h)};
    writer.SetScale(frame.nScale);
    writer.SetSmooth(frame.bSmooth);
    writer.SetBackground(frame.crBackground);
    writer.SetTransparent(frame.bTransparent);
    const PictureWriter::DrawFunction placed = [&](CDC& dc, QtPainterTarget& target) {
        // QPainter applies the later call first: a point is moved by the crop offset in original
        // pixels, then enlarged. With left = 30 and k = 2, x = 31 lands at 2.
        target.Painter()->scale(k, k);
        target.Painter()->translate(-area.left(), -area.top());
        draw(dc, target);
    };
    return WriteVia(
        out, format,
        [&](const QString& path, QString* pWhy) {
            // Only --dpi needs the longer way below, which stores the resolution in the PNG. It is
            // taken for 96 dpi too, where k is 1.
            if (!o.dpi)
                return writer.Write(path, placed, pWhy);
            QImage image = writer.Image(placed);
            QSaveFile file(path);
            // PNG counts dots per metre, so 300 dpi becomes 300 / 0.0254, rounded to 11811.
            const int nDotsPerMeter = int(std::lround(*o.dpi / 0.0254));
            image.setDotsPerMeterX(nDotsPerMeter);
            image.setDotsPerMeterY(nDotsPerMeter);
            // QSaveFile writes to a temporary file and puts it in place at commit, so a failed
            // save leaves an existing picture as it was.
            if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") ||
                !file.commit()) {
                *pWhy = QStringLiteral("cannot write '%1' as PNG").arg(path);
                return false;
            }
            return true;
        },
        error);
}

} // namespace pelmora::tool
