// Reads arbitrary bytes as a MATPOWER case with the network's reader: it must answer a case or
// an error at a line of the text, never read outside the text, and a case it gives must hold
// together: every bus number once and found by the index, every generator and branch at a bus
// of the case by both its number and its index.
#include "Case.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool b) {
    if (!b)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelmora::network;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Error error;
    const std::optional<Case> c = ParseCase(text, error);
    if (!c) {
        const long long nLines = std::count(text.begin(), text.end(), '\n') + 1;
        Require(!error.message.empty() && error.nLine >= 0 && error.nLine <= nLines);
        return 0;
    }
    Require(c->index.size() == c->buses.size());
    for (size_t i = 0; i < c->buses.size(); ++i)
        Require(c->FindBus(c->buses[i].nNumber) == i);
    for (const Generator& g : c->generators)
        Require(g.iBus < c->buses.size() && c->buses[g.iBus].nNumber == g.nBus);
    for (const Branch& b : c->branches) {
        Require(b.iFrom < c->buses.size() && c->buses[b.iFrom].nNumber == b.nFrom);
        Require(b.iTo < c->buses.size() && c->buses[b.iTo].nNumber == b.nTo);
        (void)c->IsTransformer(b);
    }
    return 0;
}
