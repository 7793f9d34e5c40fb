// Helpers shared by the tests: a scripted UI backend whose failures fail the test, and
// scratch directories.
#pragma once

#include "platform/headless/ScriptedBackend.h"

#include <filesystem>
#include <gtest/gtest.h>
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

std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
void WriteText(const std::string& path, const std::string& text);

} // namespace pelmora::test
