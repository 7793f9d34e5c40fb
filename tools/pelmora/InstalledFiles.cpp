#include "InstalledFiles.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace pelmora::tool {

namespace fs = std::filesystem;

std::string Beside(const std::string& document, const std::string& name) {
    const fs::path p(name);
    return p.is_absolute() ? name : (fs::path(document).parent_path() / p).string();
}

std::string InstalledDataFile(const std::string& name) {
    std::error_code ec;
    std::vector<fs::path> folders;
    // The kernel's link to the running program is already free of symbolic links, so a tool
    // reached through a link in another bin folder still finds the package it belongs to.
    if (const fs::path program = fs::read_symlink("/proc/self/exe", ec); !ec)
        folders.push_back(program.parent_path().parent_path() / "share" / "pelmora");
    folders.emplace_back(PELMORA_INSTALL_DATADIR);
    for (const fs::path& folder : folders) {
        const fs::path file = folder / name;
        if (fs::is_regular_file(file, ec))
            return file.string();
    }
    return {};
}

SymbolFileChoice ChooseSymbolFile(const std::string& document, const std::string& named,
                                  const std::string& defaultName) {
    if (!named.empty() && named != defaultName)
        return {Beside(document, named), false};
    const std::string beside = Beside(document, defaultName);
    std::error_code ec;
    // Anything of that name, a dangling link included, is the document's own symbol file, and
    // so is whatever a folder that cannot be searched may hide.
    if (fs::symlink_status(beside, ec).type() != fs::file_type::not_found)
        return {beside, false};
    if (std::string installed = InstalledDataFile(defaultName); !installed.empty())
        return {std::move(installed), true};
    return {beside, false};
}

std::string InstalledSymbolsMessage(const std::string& kind, const std::string& defaultName,
                                    const std::string& path) {
    return "no " + defaultName + " beside the " + kind +
           " (give one with --figures); drawing with the installed symbol library " + path;
}

} // namespace pelmora::tool
