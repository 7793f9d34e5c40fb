// The module chain: how a module's string table and run-time classes become reachable from
// the host. A module describes its resources in an AFX_MODULE_RESOURCES record (what a module
// image holds on other platforms), initialises its AFX_EXTENSION_MODULE with it when it loads,
// and links itself into the chain with a CDynLinkLibrary.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/String.h"
#include "platform/Types.h"

#include <functional>
#include <map>

struct CRuntimeClass;

struct AFX_STRING_RESOURCE {
    UINT nID;
    const char* lpszText; // UTF-8 in the source; converted to GBK once, at load.
};

// The version block of a module.
struct AFX_VERSIONINFO {
    WORD wFileVersion[4];
    WORD wProductVersion[4];
    DWORD dwFileType;  // VFT_
    DWORD dwFileOS;    // VOS_
    DWORD dwFileFlags; // VS_FF_
    WORD wLanguage;    // LANGID of the translation
    WORD wCodePage;    // code page of the translation's strings
};

inline constexpr DWORD VFT_DLL = 0x2;
inline constexpr DWORD VOS__WINDOWS32 = 0x4;
inline constexpr DWORD VS_FF_PRIVATEBUILD = 0x8;

struct AFX_MODULE_RESOURCES {
    const char* lpszModuleName;
    const AFX_STRING_RESOURCE* pStrings;
    int nStrings;
    const CRuntimeClass* const* pClasses; // run-time classes the module makes known by name
    int nClasses;
    const AFX_DLGTEMPLATE* pDialogs = nullptr;
    int nDialogs = 0;
    const AFX_VERSIONINFO* pVersion = nullptr;
};

using HINSTANCE = const AFX_MODULE_RESOURCES*;

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HINSTANCE hModule = nullptr;
    HINSTANCE hResource = nullptr;
    std::map<UINT, CString> strings;                 // the string table in GBK
    std::map<UINT, pelmora::DialogTemplate> dialogs; // the dialog templates in GBK
};

// Fills the record from the module's resources. FALSE when hInst is null or a text of the
// string table or of a dialog template does not convert to GBK.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE hInst);
// Unlinks and destroys every CDynLinkLibrary made for this module, then clears the record.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// One link of the chain. Constructed on the heap; the chain owns it from then on and
// AfxTermExtensionModule destroys it.
class CDynLinkLibrary {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    ~CDynLinkLibrary();
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HINSTANCE m_hModule;
    HINSTANCE m_hResource;
    BOOL m_bSystem;
    const AFX_EXTENSION_MODULE* m_pModule;
};

namespace pelmora {

// The string nID from the most recently linked module that has it, then the framework's own
// table; nullptr when none has it.
const CString* AfxFindString(UINT nID);
// Visits the run-time classes of every linked module, newest first, then the framework's.
void AfxForEachClass(const std::function<void(const CRuntimeClass*)>& fn);
// The version block of the linked module of that name (its lpszModuleName), newest link
// first; nullptr when no linked module has the name or its resources carry no version.
const AFX_VERSIONINFO* AfxFindModuleVersion(const char* lpszModuleName);
// The version as "a.b.c.d".
CString AfxFormatVersion(const WORD wVersion[4]);
// Number of links in the chain (for tests of loading and unloading).
int AfxGetModuleCount();

} // namespace pelmora
