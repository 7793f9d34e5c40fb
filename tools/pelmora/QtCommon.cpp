#include "Commands.h"

#include "platform/qt/PictureWriter.h"

#include <QByteArray>
#include <QDir>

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
