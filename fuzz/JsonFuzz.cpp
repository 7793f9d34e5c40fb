// Reads arbitrary bytes as a JSON text with the tool's reader: it must answer a value or an
// error with a line, never read outside the text, and a value it gives must have no member
// name twice in any object.
#include "tools/pelmora/JsonReader.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

void Check(const pelmora::tool::JsonValue& v, int nDepth) {
    if (nDepth > 100)
        std::abort();
    std::set<std::string> names;
    for (const auto& [name, member] : v.members) {
        if (!names.insert(name).second)
            std::abort();
        Check(member, nDepth + 1);
    }
    for (const auto& item : v.items)
        Check(item, nDepth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto v = pelmora::tool::ParseJson(text, &error))
        Check(*v, 0);
    else if (error.rfind("line ", 0) != 0)
        std::abort();
    return 0;
}
