// The module's dialog templates and its version block, listed in its resources by Module.cpp.
#pragma once

#include "platform/Module.h"

namespace pelmora {

inline constexpr int kModuleDialogCount = 3;
// Templates 280, 281 and 282 with UTF-8 texts.
extern const AFX_DLGTEMPLATE g_moduleDialogs[kModuleDialogCount];
extern const AFX_VERSIONINFO g_moduleVersion;

// The module's resource record, as the module chain was given it at load.
const AFX_MODULE_RESOURCES& ModuleResources();

} // namespace pelmora
