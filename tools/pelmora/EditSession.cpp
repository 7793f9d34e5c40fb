#include "EditSession.h"

#include <pelmora/Pelmora.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include <sys/stat.h>

namespace pelmora::tool {
namespace {

// The file's bytes, or nothing when there is no file to read.
std::optional<std::string> Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CString LibraryText(const std::string& utf8) {
    return CString(Utf8ToGbk(utf8).value_or(utf8).c_str());
}

} // namespace

EditOutcome EditVoltageFile(const std::string& file, const std::function<void(CVoltDoc*)>& watch) {
    const CString path = LibraryText(file);
    CVoltDoc doc;
    // A name that leads nowhere (a link included) is a new table; anything else is opened,
    // and the library reports what it cannot read.
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 || errno != ENOENT) {
        if (!doc.OnOpenDocument(path))
            return EditOutcome::Unreadable;
    } else {
        doc.OnNewDocument();
    }
    // Saves go to the file opened, wherever it is, and never to a default name.
    doc.SetPathName(path, FALSE);
    const std::optional<std::string> before = Contents(file);

    if (watch)
        watch(&doc);
    struct Unwatch {
        const std::function<void(CVoltDoc*)>& watch;
        ~Unwatch() {
            if (watch)
                watch(nullptr);
        }
    } unwatch{watch};

    bool bDiscarded = false;
    for (;;) {
        doc.ShowVoltages();
        if (!doc.IsModified())
            break;
        const CString question =
            LibraryText("“") + path + LibraryText("”中的电压颜色已修改。\n是否保存更改？");
        const int nAnswer = AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (nAnswer == IDYES) {
            // A failed save has been reported; the changes are still there to keep.
            if (doc.SaveVoltDoc())
                break;
        } else if (nAnswer == IDNO) {
            bDiscarded = true;
            break;
        }
        // Cancel, or a save that failed: back to the table.
    }
    if (bDiscarded)
        return EditOutcome::Discarded;
    return Contents(file) != before ? EditOutcome::Saved : EditOutcome::Unchanged;
}

std::string EditNote(const std::string& file, EditOutcome outcome) {
    switch (outcome) {
    case EditOutcome::Saved:
        return "pelmora: " + file + ": saved";
    case EditOutcome::Unchanged:
        return "pelmora: " + file + ": nothing to save";
    case EditOutcome::Discarded:
        return "pelmora: " + file + ": changes discarded, the file is as it was last saved";
    case EditOutcome::Unreadable:
        return "pelmora: " + file + ": cannot be read as a voltage-colour file";
    }
    return {};
}

int EditStatus(EditOutcome outcome) {
    return outcome == EditOutcome::Saved || outcome == EditOutcome::Unchanged ? 0 : 1;
}

} // namespace pelmora::tool
