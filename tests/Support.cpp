/*
 * Gives tests controlled surroundings: scratch directories, a changed working directory, a lowered
 * user identity, a comma locale and paths that a reader must refuse. Destructors undo the first
 * three, while a test must leave the locale itself through LeaveCommaLocale. MakeHostile creates
 * its FIFO, links and unreadable file inside a TempDir, which therefore has to outlive their use.
 * The unreadable file refuses a root process only while an AsUnprivileged lives.
 */
#include "Support.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pelmora-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the writable buffer, and tmpl holds the real
    // name afterwards.
    if (!::mkdtemp(tmpl.data()))
        ADD_FAILURE() << "cannot create a scratch directory";
    m_path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

InTempDir::InTempDir() : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(m_dir.Path());
}

InTempDir::~InTempDir() {
    // This runs before m_dir is destroyed, so the process has left the directory by the time it is
    // removed.
    std::filesystem::current_path(m_previous);
}

AsUnprivileged::AsUnprivileged() {
    if (::geteuid() != 0)
        return;
    // The group goes first: once the effective user is no longer root, the process may not change
    // its group. The destructor takes the user back first for the same reason.
    if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)
        ADD_FAILURE() << "cannot act as nobody";
    m_bSwitched = true;
}

AsUnprivileged::~AsUnprivileged() {
    if (m_bSwitched && (::seteuid(0) != 0 || ::setegid(0) != 0))
        ADD_FAILURE() << "cannot return to root";
}

std::string EnterCommaLocale(const TempDir& dir) {
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 '" + dir.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return "localedef cannot build de_DE.UTF-8 here";
    // setlocale looks in LOCPATH for compiled locales, so the variable has to be set before the
    // call.
    setenv("LOCPATH", dir.Path().c_str(), 1);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        return "the compiled locale does not load";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g", 0.5);
    if (std::string(buf) != "0,5")
        return "the compiled locale does not write a decimal comma";
    return "";
}

void LeaveCommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

std::string MakeHostile(Hostile kind, const TempDir& dir) {
    // mkdtemp creates the directory with mode 0700; 0755 lets the user nobody reach the paths in
    // it.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
    switch (kind) {
    case Hostile::kFifo: {
        std::string path = dir.File("fifo");
        // The umask cuts the mode given to mkfifo, so chmod sets the full 0666 afterwards.
        if (::mkfifo(path.c_str(), 0666) != 0 || ::chmod(path.c_str(), 0666) != 0)
            ADD_FAILURE() << "mkfifo failed";
        return path;
    }
    case Hostile::kDevZero:
        return "/dev/zero";
    case Hostile::kDirectory:
        return dir.Path().string();
    case Hostile::kSymlinkLoop: {
        std::filesystem::create_symlink("loop-b", dir.File("loop-a"));
        std::filesystem::create_symlink("loop-a", dir.File("loop-b"));
        return dir.File("loop-a");
    }
    case Hostile::kUnreadable: {
        std::string path = dir.File("unreadable");
        WriteText(path, "BEGIN T 40 0 0 0 0 0 1 1 0\nEND\n");
        std::filesystem::permissions(path, std::filesystem::perms::none);
        return path;
    }
    }
    return {};
}

const std::vector<HostileCase>& HostileCases() {
    static const std::vector<HostileCase> cases = {
        {"Fifo", Hostile::kFifo, ENODEV, "这不是普通文件。"},
        {"DevZero", Hostile::kDevZero, ENODEV, "这不是普通文件。"},
        {"Directory", Hostile::kDirectory, EISDIR, "这是一个目录，不是文件。"},
        {"SymlinkLoop", Hostile::kSymlinkLoop, ELOOP, "路径无效。"},
        {"Unreadable", Hostile::kUnreadable, EACCES, "拒绝访问。"},
    };
    return cases;
}

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

std::string HostileCaseName(const testing::TestParamInfo<HostileCase>& info) {
    return info.param.name;
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace pelmora::test
