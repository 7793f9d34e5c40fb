// The GBK converter both ways: what converts exactly converts back to the same text, and the
// lossy form is always valid UTF-8.
#include "platform/Gbk.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // As GBK: its UTF-8 form goes back to GBK, and that GBK reads as the same UTF-8.
    if (std::optional<std::string> utf8 = pelmora::GbkToUtf8(bytes)) {
        std::optional<std::string> gbk = pelmora::Utf8ToGbk(*utf8);
        if (!gbk || pelmora::GbkToUtf8(*gbk) != utf8)
            std::abort();
        if (pelmora::GbkToUtf8Lossy(bytes) != *utf8)
            std::abort();
    }
    // As UTF-8: what GBK can hold comes back byte for byte.
    if (std::optional<std::string> gbk = pelmora::Utf8ToGbk(bytes)) {
        std::optional<std::string> back = pelmora::GbkToUtf8(*gbk);
        if (!back || *back != bytes)
            std::abort();
    }
    // The lossy form of anything is valid UTF-8.
    const std::string lossy = pelmora::GbkToUtf8Lossy(bytes);
    for (size_t i = 0; i < lossy.size();) {
        const unsigned char c = static_cast<unsigned char>(lossy[i]);
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > lossy.size())
            std::abort();
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(lossy[i + k]) & 0xC0) != 0x80)
                std::abort();
        i += n;
    }
    return 0;
}
