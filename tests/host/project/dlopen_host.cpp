// A host that links only the framework and loads the module at run time, as an application
// loads an extension library: while it is loaded its classes and strings are found through
// the framework's module chain; once it is unloaded, neither is.
#include <pelmora/Pelmora.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

int g_nFailures = 0;

void Check(bool bOk, const char* what) {
    if (!bOk) {
        std::fprintf(stderr, "dlopen host: FAILED: %s\n", what);
        ++g_nFailures;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dlopen_host LIBPELMORA.so\n");
        return 2;
    }
    Check(CRuntimeClass::CreateObject("CVoltDoc") == nullptr, "no CVoltDoc before the load");
    Check(pelmora::AfxFindString(62001) == nullptr, "no string 62001 before the load");
    const int nLinksBefore = pelmora::AfxGetModuleCount();

    void* hModule = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!hModule) {
        std::fprintf(stderr, "dlopen host: %s\n", dlerror());
        return 1;
    }
    Check(pelmora::AfxGetModuleCount() == nLinksBefore + 1, "the module linked into the chain");
    CObject* pDoc = CRuntimeClass::CreateObject("CVoltDoc");
    Check(pDoc != nullptr && pDoc->IsKindOf(RUNTIME_CLASS(CDocument)),
          "CVoltDoc created by name, a document");
    delete pDoc;
    CString s;
    Check(s.LoadString(62001) &&
              pelmora::GbkToUtf8(s.GetString()) == std::string("电压颜色配置文件格式不正确。"),
          "string 62001 through the module chain");
    const AFX_VERSIONINFO* pVersion = pelmora::AfxFindModuleVersion(pelmora::kModuleName);
    Check(pVersion && pelmora::AfxFormatVersion(pVersion->wFileVersion) == "2.0.0.1",
          "version 2.0.0.1 through the chain");
    // The default symbol file name, exported as data.
    const auto* pszName = static_cast<const char*>(dlsym(hModule, "_ZN7CFigure15c_szDefFileNameE"));
    Check(pszName && std::strcmp(pszName, "Figure.TXT") == 0, "the exported default file name");

    Check(dlclose(hModule) == 0, "unloaded");
    Check(pelmora::AfxGetModuleCount() == nLinksBefore, "the module unlinked from the chain");
    Check(CRuntimeClass::CreateObject("CVoltDoc") == nullptr, "no CVoltDoc after the unload");
    Check(pelmora::AfxFindString(62001) == nullptr, "no string 62001 after the unload");
    Check(pelmora::AfxFindModuleVersion(pelmora::kModuleName) == nullptr,
          "no version after the unload");

    std::printf("dlopen host: %s\n", g_nFailures ? "failed" : "all checks passed");
    return g_nFailures ? 1 : 0;
}
