// The module's resources and its entry: when the library is loaded it makes its string table
// and its run-time classes reachable through the framework's module chain, and unlinks them
// when it is unloaded.
#include "platform/Module.h"
#include "module/Dialogs_p.h"
#include "module/Resource_p.h"
#include "symbols/FigDoc_p.h"
#include "symbols/Figure.h"
#include "voltage/VoltDoc.h"

#include <iterator>
#include <new>

namespace {

const AFX_STRING_RESOURCE kStrings[] = {
    {IDP_VOLTFILE_FORMAT, "电压颜色配置文件格式不正确。"},
    {IDS_VOLTPROP_EDIT, "电压颜色(编辑)"},
    {IDS_VOLTPROP_ADD, "电压颜色(增加)"},
    {IDP_VOLT_OVERLAP, "此电压范围与其它的重叠，操作取消。"},
    {IDP_VOLT_NAME, "电压名称无效！请重新输入。"},
    {IDP_VOLT_MISSING, "电压等级 (%2.1fkV) 不存在，您想输入它吗？"},
    {IDP_WIDTH_LOWER, "低电压范围的线宽不能大于高电压范围的线宽，\n"},
    {IDP_WIDTH_HIGHER, "高电压范围的线宽不能小于低电压范围的线宽，\n"},
    {IDP_WIDTH_ADJUSTED, "它的宽度将被自动地调整。"},
    {IDP_VOLT_UPPER_LOWER, "电压上限必须大于等于下限!"},
};

const CRuntimeClass* const kClasses[] = {
    RUNTIME_CLASS(CVoltDoc),
    RUNTIME_CLASS(CFigDoc),
};

const AFX_MODULE_RESOURCES kResources = {"Pelmora",
                                         kStrings,
                                         int(std::size(kStrings)),
                                         kClasses,
                                         int(std::size(kClasses)),
                                         pelmora::g_moduleDialogs,
                                         pelmora::kModuleDialogCount,
                                         &pelmora::g_moduleVersion};

} // namespace

// The module's static state, in the order it is built when the module loads: the figure
// registry, the stored symbol-file path, then the module record and the module's entry. One
// translation unit fixes that order, and unloading tears them down in reverse. The registry's
// teardown frees its map only: figures still registered are the host's to remove first.
CMapWordToPtr CFigure::c_shapes(10);
CString CFigure::c_sPathName;

namespace {

AFX_EXTENSION_MODULE g_module;

// Load and unload of the module.
struct ModuleEntry {
    ModuleEntry() {
        if (!AfxInitExtensionModule(g_module, &kResources))
            return;
        // The chain owns the link from now on; AfxTermExtensionModule destroys it. Without
        // memory for it the module still loads, only unlinked: an exception must not leave a
        // static initialiser inside the host's load.
        try {
            new CDynLinkLibrary(g_module, FALSE);
        } catch (const std::bad_alloc&) {
        }
    }
    ~ModuleEntry() { AfxTermExtensionModule(g_module, FALSE); }
} g_entry;

} // namespace

const AFX_MODULE_RESOURCES& pelmora::ModuleResources() {
    return kResources;
}
