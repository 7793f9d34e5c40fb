#include "ColorsQuestion.h"

#include <pelmora/Qt.h>

#include <QDir>
#include <QFileInfo>

namespace viewer {

std::string LibraryPath(const QString& path) {
    return pelmora::Utf8ToGbk(path.toStdString()).value_or(path.toStdString());
}

QString Beside(const QString& file, const std::string& name) {
    const QString n = QString::fromStdString(name);
    return QFileInfo(n).isAbsolute() ? n : QFileInfo(file).dir().filePath(n);
}

void ShowError(const QString& text) {
    AfxMessageBox(LibraryPath(text).c_str(), MB_OK | MB_ICONERROR);
}

bool MayDropColors(CVoltDoc* pDoc, const QString& shownPath, const std::function<void()>& save) {
    if (!pDoc || !pDoc->IsModified())
        return true;
    // Through the library's UI backend, as its own questions are.
    const QString question =
        QStringLiteral("“%1”中的电压颜色已修改。\n是否保存更改？").arg(shownPath);
    switch (AfxMessageBox(LibraryPath(question).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        save();
        return !pDoc->IsModified();
    case IDNO:
        return true;
    default:
        return false;
    }
}

} // namespace viewer
