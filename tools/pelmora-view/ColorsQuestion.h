// What the viewer's two windows share about the files they show and the colours they edit:
// paths handed to the library as GBK bytes, the files beside the one shown, the symbol file
// drawn with, boxes through the library's UI backend, and the question before unsaved colours
// are dropped.
#pragma once

#include <pelmora/Pelmora.h>

#include <QString>

#include <functional>
#include <string>

namespace viewer {

// A path for the library: GBK bytes, as the file layer expects them.
std::string LibraryPath(const QString& path);

// The file called name in the folder of file; name itself when it is absolute.
QString Beside(const QString& file, const std::string& name);

// The symbol file that document is drawn with when none is given: the one it names (named,
// empty for none) or Figure.TXT beside it, as the pelmora tool chooses. When it names none of
// its own and has no Figure.TXT beside it, the library installed with the viewer, if there is
// one: then installedNote is a line for the status bar that says so, and the same is said on
// standard error, as the tool says it.
enum class Document { Case, Diagram };
QString SymbolFile(const QString& document, Document kind, const std::string& named,
                   QString& installedNote);

// An error box through the library's UI backend, as its own failures are: a real box on the Qt
// backend, an answer that a test scripts on the scripted one.
void ShowError(const QString& text);

// True when the colours of pDoc may go: nothing unsaved, or the user said not to save, or
// save() left nothing unsaved. shownPath names the file in the question. False when the user
// cancelled or saving failed (save() has reported why, and the changes are still there).
bool MayDropColors(CVoltDoc* pDoc, const QString& shownPath, const std::function<void()>& save);

} // namespace viewer
