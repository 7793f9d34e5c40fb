#include "Commands.h"

#include "platform/qt/PictureWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::tool {

bool StartQtForPictures() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt falls back on a runtime folder of its own when the environment names none, and says
    // so on stderr; the tool names that folder itself, made private as Qt wants it.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir =
            QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(qulonglong(getuid()));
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

std::string PictureFormat(const std::string& out, const std::string& format) {
    if (out == "-")
        return format.empty() ? "png" : format;
    const std::string suffix =
        QFileInfo(QString::fromStdString(out)).suffix().toLower().toStdString();
    return suffix == "png" || suffix == "svg" || suffix == "pdf" ? suffix : std::string();
}

bool WritePicture(const PictureWriter& writer, const std::string& out, const std::string& format,
                  const PictureWriter::DrawFunction& draw, std::string& error) {
    QString why;
    if (out != "-") {
        if (writer.Write(QString::fromStdString(out), draw, &why))
            return true;
        error = why.toStdString();
        return false;
    }
    // Standard output: the picture is made whole in memory first, so a failure leaves nothing
    // half written on the pipe.
    QByteArray bytes;
    if (!writer.Encode(QString::fromStdString(format), draw, bytes, &why)) {
        error = why.toStdString();
        return false;
    }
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
    COLORREF cr;
    if (!ParseColorArgument(s, cr))
        return false;
    writer.SetBackground(cr);
    return true;
}

} // namespace pelmora::tool
