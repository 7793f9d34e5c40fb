/*
 * Converts paths to the library's encoding, resolves file names next to a document, picks the
 * symbol file and asks about unsaved colours. The functions hold no state of their own: callers
 * pass in the document, the note to fill and the save action. Each message box text goes through
 * LibraryPath first, just as file paths do.
 */
#include "ColorsQuestion.h"

#include "InstalledFiles.h"

#include <pelmora/Qt.h>

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace viewer {

std::string LibraryPath(const QString& path) {
    // When the conversion yields no value, the UTF-8 bytes are passed on unchanged.
    return pelmora::Utf8ToGbk(path.toStdString()).value_or(path.toStdString());
}

QString Beside(const QString& file, const std::string& name) {
    const QString n = QString::fromStdString(name);
    return QFileInfo(n).isAbsolute() ? n : QFileInfo(file).dir().filePath(n);
}

QString SymbolFile(const QString& document, Document kind, const std::string& named,
                   QString& installedNote) {
    const std::string name = CFigure::GetDefFileName().GetString();
    const pelmora::tool::SymbolFileChoice choice =
        pelmora::tool::ChooseSymbolFile(document.toStdString(), named, name);
    const QString path = QString::fromStdString(choice.path);
    // Cleared first, so a note left from an earlier call cannot survive when the document's own
    // symbols are chosen.
    installedNote.clear();
    if (choice.bInstalled) {
        const bool bCase = kind == Document::Case;
        installedNote = QStringLiteral("%1旁没有图符文件（%2）：使用安装的图符库 %3")
                            .arg(bCase ? QStringLiteral("案例") : QStringLiteral("图形"),
                                 QString::fromStdString(name), path);
        std::fprintf(
            stderr, "pelmora-view: %s: %s\n", document.toStdString().c_str(),
            pelmora::tool::InstalledSymbolsMessage(bCase ? "case" : "diagram", name, choice.path)
                .c_str());
    }
    return path;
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
        // save() returns nothing, so the document's modified flag decides: a cancelled file dialog
        // leaves it set, and the colours are kept.
        return !pDoc->IsModified();
    case IDNO:
        return true;
    default:
        return false;
    }
}

} // namespace viewer
