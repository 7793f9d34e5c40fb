// Everything a host needs of the module: its exported classes and the framework types they use
// (strings, arrays, documents, device contexts, the UI backends). Include it as
// <pelmora/Pelmora.h>; the Qt backend is in <pelmora/Qt.h>, the scripted backend for a host's
// own tests in <pelmora/Testing.h>.
#pragma once

#include "platform/Afx.h"
#include "symbols/Figure.h"
#include "symbols/Turn.h"
#include "voltage/VoltDoc.h"
#include "voltage/Voltage.h"

namespace pelmora {

// The module's name in the framework's module chain, under which AfxFindModuleVersion finds
// its version block.
inline constexpr char kModuleName[] = "Pelmora";

} // namespace pelmora
