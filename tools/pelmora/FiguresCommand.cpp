// pelmora figures FILE [--json]: the figures of a symbol file.
#include "Commands.h"

#include <cstdio>

namespace pelmora::tool {

int RunFigures(const Args&) {
    std::fprintf(stderr, "pelmora figures: not available in this build\n");
    return 1;
}

} // namespace pelmora::tool
