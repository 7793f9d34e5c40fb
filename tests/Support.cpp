#include "Support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace pelmora::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pelmora-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        ADD_FAILURE() << "cannot create a scratch directory";
    m_path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

InTempDir::InTempDir() : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(m_dir.Path());
}

InTempDir::~InTempDir() {
    std::filesystem::current_path(m_previous);
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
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
