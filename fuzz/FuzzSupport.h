// What the fuzz targets share: a backend that answers every box silently, and a scratch file
// that holds the input, since the readers read files.
#pragma once

#include "platform/UiBackend.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace pelmora::fuzz {

class SilentBackend : public UiBackend {
public:
    SilentBackend() { AfxSetUiBackend(this); }
    int MessageBox(const CString&, UINT nType) override { return AfxSafeAnswer(nType); }
    int RunModalDialog(CDialog&) override { return IDCANCEL; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

// The input written to a file of this process's own.
inline std::string InputFile(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/pelmora-fuzz-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

} // namespace pelmora::fuzz
