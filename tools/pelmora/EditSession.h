// The session of pelmora edit apart from its window system: the voltage colour dialog on one
// file, and the question that keeps unsaved changes from being lost. It reaches the user only
// through the library's UI backend, so a test can drive it with any backend.
#pragma once

#include <functional>
#include <string>

class CVoltDoc;

namespace pelmora::tool {

enum class EditOutcome {
    Saved,     // the file now holds the table as the user left it
    Unchanged, // nothing to save: the table is as the file holds it (or no file was made)
    Discarded, // the user chose not to save the changes
    Unreadable // the file exists but could not be read as a table; reported in a box
};

// Opens FILE (UTF-8; a new, empty table when it does not exist) in the voltage colour dialog
// and saves to FILE itself, through the document's path. When the dialog ends with changes
// that are not in the file, asks Save / Discard / Cancel; Cancel opens the dialog again.
// watch, when given, gets the document before the dialog first opens and nullptr once the
// session is over (for a title that shows whether it is modified).
EditOutcome EditVoltageFile(const std::string& file,
                            const std::function<void(CVoltDoc*)>& watch = nullptr);

// The line pelmora edit prints for the outcome, and its exit status.
std::string EditNote(const std::string& file, EditOutcome outcome);
int EditStatus(EditOutcome outcome);

} // namespace pelmora::tool
