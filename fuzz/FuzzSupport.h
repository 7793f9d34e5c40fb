// What the fuzz targets share: a backend that answers every box silently, a file that holds
// the input, since the readers read files, and the check that a drawing left nothing behind.
#pragma once

#include "platform/Gdi.h"
#include "platform/UiBackend.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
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

// The input as a file of this process's own: a memory file, opened again by its path under
// /proc, so that no run touches the disk.
inline std::string InputFile(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("pelmora-fuzz", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        (size > 0 && ::pwrite(fd, data, size, 0) != ssize_t(size)))
        std::abort();
    return path;
}

// Aborts unless a drawing left the context as it found it: no pen or brush alive beyond
// nLive, and the stock pen and brush selected again.
inline void CheckDrawingLeftNothing(CDC& dc, int nLive) {
    if (pelmora::GdiLiveObjects() != nLive || dc.GetCurrentPen() != GetStockObject(BLACK_PEN) ||
        dc.GetCurrentBrush() != GetStockObject(WHITE_BRUSH))
        std::abort();
}

} // namespace pelmora::fuzz
