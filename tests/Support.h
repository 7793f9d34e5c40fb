// Helpers shared by the tests: a scripted UI backend whose failures fail the test, and
// scratch directories.
#pragma once

#include "platform/headless/ScriptedBackend.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace pelmora::test {

// A scripted backend installed for the test's lifetime; an unexpected box or dialog, or a
// step left unused, fails the test with its text.
class TestBackend : public ScriptedBackend {
public:
    TestBackend() {
        SetFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
    }
};

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Runs the test with the current directory set to a scratch directory.
class InTempDir {
public:
    InTempDir();
    ~InTempDir();
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::filesystem::path m_previous;
};

// While it lives, a process that runs as root acts as the unprivileged user nobody (effective
// user and group 65534), so that permission checks apply to it too; a process that is not
// root already runs as an ordinary user and is left as it is. The scratch directories that
// nobody's part of a test uses must be opened up to it.
class AsUnprivileged {
public:
    AsUnprivileged();
    ~AsUnprivileged();
    AsUnprivileged(const AsUnprivileged&) = delete;
    AsUnprivileged& operator=(const AsUnprivileged&) = delete;
    static constexpr unsigned kNobody = 65534;

private:
    bool m_bSwitched = false;
};

// Paths that a reader must refuse at once rather than hang on, spin on or read: made in dir.
// For kUnreadable the caller reads through AsUnprivileged.
enum class Hostile { kFifo, kDevZero, kDirectory, kSymlinkLoop, kUnreadable };
std::string MakeHostile(Hostile kind, const TempDir& dir);

// Each kind with the refusal it must get: the system's error and the report's cause.
struct HostileCase {
    const char* name;
    Hostile kind;
    int nErrno;
    const char* cause; // UTF-8
};
const std::vector<HostileCase>& HostileCases();
void PrintTo(const HostileCase& c, std::ostream* os);
std::string HostileCaseName(const testing::TestParamInfo<HostileCase>& info);

// Switches the process to a locale whose decimal separator is a comma, as a host that adopts
// the user's locale may: de_DE.UTF-8, compiled into dir from the locale sources, so the machine
// needs only those. Answers why it could not (the test then skips), or "" once the process
// writes 0.5 as "0,5". LeaveCommaLocale goes back to the C locale.
std::string EnterCommaLocale(const TempDir& dir);
void LeaveCommaLocale();

std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
void WriteText(const std::string& path, const std::string& text);

} // namespace pelmora::test
