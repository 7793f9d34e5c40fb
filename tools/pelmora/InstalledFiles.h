// The files a document is drawn with: those beside it, and those that come with the installed
// package, found from the running program: a case or a diagram with no symbol file beside it is
// drawn with the symbol library installed with the tools. Shared by the pelmora tool and the
// viewer, so that both choose the same file.
#pragma once

#include <string>

namespace pelmora::tool {

// The file called name in the folder of document; name itself when it is absolute.
std::string Beside(const std::string& document, const std::string& name);

// The regular file called name in the package's data folder: <program folder>/../share/pelmora
// of the running program, wherever the package was installed, else the data folder the build
// was configured to install into. Empty when neither holds one.
std::string InstalledDataFile(const std::string& name);

// The symbol file a document (a case or a diagram) is drawn with when none is given.
struct SymbolFileChoice {
    std::string path;
    bool bInstalled = false; // the installed library, for want of one beside the document
};
// named is the file the document names (relative to its folder unless absolute), empty when it
// names none; defaultName is the library's default symbol file name. The file named, else the
// one of the default name beside the document. Only when the default name is meant and nothing
// at all goes by it beside the document (a damaged or unreadable file there is still the
// document's own, and fails as such) is the installed library taken, if there is one.
SymbolFileChoice ChooseSymbolFile(const std::string& document, const std::string& named,
                                  const std::string& defaultName);
// What the tools say, after "DOCUMENT: ", when they took the installed library: kind is "case"
// or "diagram".
std::string InstalledSymbolsMessage(const std::string& kind, const std::string& defaultName,
                                    const std::string& path);

} // namespace pelmora::tool
