/*
 * Turns each module's UTF-8 texts into GBK tables and answers lookups across the loaded modules.
 * AfxInitExtensionModule fills a module's record, after which a CDynLinkLibrary built on that
 * record puts itself at the front of the shared list behind Chain(). The string, dialog, class and
 * version searches walk that list from the front, so the newest module overrides older ones. The
 * framework's own record stays outside the list and serves strings as a last resort.
 * AfxTermExtensionModule undoes both steps, links first.
 */
#include "platform/Module.h"

#include "platform/Array.h"
#include "platform/Dialog.h"
#include "platform/Document.h"
#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/MapWordToPtr.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The framework's own texts: the prompts of its open and save reports.
const AFX_STRING_RESOURCE kFrameworkStrings[] = {
    {AFX_IDP_FAILED_TO_OPEN_DOC, "无法打开文件"},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "无法保存文件"},
};

// AfxForEachClass reads this array directly, so a class can be found by name without the
// framework's string table having been built.
const CRuntimeClass* const kFrameworkClasses[] = {
    RUNTIME_CLASS(CObject),
    RUNTIME_CLASS(CCmdTarget),
    RUNTIME_CLASS(CDocument),
    RUNTIME_CLASS(CWnd),
    RUNTIME_CLASS(CDialog),
    RUNTIME_CLASS(CPtrArray),
    RUNTIME_CLASS(CDWordArray),
    RUNTIME_CLASS(CMapWordToPtr),
    RUNTIME_CLASS(CFile),
    RUNTIME_CLASS(CStdioFile),
    RUNTIME_CLASS(CException),
    RUNTIME_CLASS(CFileException),
    RUNTIME_CLASS(CArchiveException),
    RUNTIME_CLASS(CMemoryException),
};

const AFX_MODULE_RESOURCES kFrameworkResources = {
    "PelmoraAfx", kFrameworkStrings, int(std::size(kFrameworkStrings)), kFrameworkClasses,
    int(std::size(kFrameworkClasses))};

// Newest link first. Never destroyed, so modules may unlink while statics are torn down.
std::vector<CDynLinkLibrary*>& Chain() {
    static auto* p = new std::vector<CDynLinkLibrary*>;
    return *p;
}

// Built on the first string lookup that gets past the chain, and kept for the life of the process.
// It has no link, so AfxGetModuleCount does not count it.
const AFX_EXTENSION_MODULE& Framework() {
    static auto* p = [] {
        auto* state = new AFX_EXTENSION_MODULE;
        AfxInitExtensionModule(*state, &kFrameworkResources);
        return state;
    }();
    return *p;
}

// A null text counts as an empty one, so an absent caption or font does not fail the conversion.
// An empty optional means that the text has no GBK form.
std::optional<CString> Gbk(const char* lpszUtf8) {
    auto gbk = pelmora::Utf8ToGbk(lpszUtf8 ? lpszUtf8 : "");
    if (!gbk)
        return std::nullopt;
    return CString(std::move(*gbk));
}

// All or nothing: one text that fails to convert rejects the whole template, and with it the
// module being initialised.
std::optional<pelmora::DialogTemplate> ConvertTemplate(const AFX_DLGTEMPLATE& t) {
    auto caption = Gbk(t.lpszCaption);
    auto font = Gbk(t.lpszFont);
    if (!caption || !font)
        return std::nullopt;
    pelmora::DialogTemplate dlg{t.nID, *caption, t.dwStyle, t.dwExStyle,  t.x, t.y,
                                t.cx,  t.cy,     *font,     t.wPointSize, {},  {}};
    for (int i = 0; i < t.nItems; ++i) {
        const AFX_DLGITEMTEMPLATE& item = t.pItems[i];
        auto text = Gbk(item.lpszText);
        if (!text)
            return std::nullopt;
        // The window class name is copied as it stands, while the item's text goes through the GBK
        // conversion.
        dlg.items.push_back({CString(item.lpszClass), item.nID, *text, item.dwStyle, item.dwExStyle,
                             item.x, item.y, item.cx, item.cy});
    }
    for (int i = 0; i < t.nInit; ++i) {
        auto text = Gbk(t.pInit[i].lpszText);
        if (!text)
            return std::nullopt;
        dlg.init.push_back({t.pInit[i].nID, t.pInit[i].nMessage, *text});
    }
    return dlg;
}

} // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE hInst) {
    if (!hInst)
        return FALSE;
    // Both tables are built in locals and moved into the record at the end, so a failure halfway
    // leaves the record as it was.
    std::map<UINT, CString> strings;
    for (int i = 0; i < hInst->nStrings; ++i) {
        auto gbk = pelmora::Utf8ToGbk(hInst->pStrings[i].lpszText);
        if (!gbk)
            return FALSE;
        // When an ID occurs twice in the resources, the later text replaces the earlier one.
        strings[hInst->pStrings[i].nID] = CString(std::move(*gbk));
    }
    std::map<UINT, pelmora::DialogTemplate> dialogs;
    for (int i = 0; i < hInst->nDialogs; ++i) {
        auto dlg = ConvertTemplate(hInst->pDialogs[i]);
        if (!dlg)
            return FALSE;
        dialogs[dlg->nID] = std::move(*dlg);
    }
    state.strings = std::move(strings);
    state.dialogs = std::move(dialogs);
    state.hModule = hInst;
    state.hResource = hInst;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
    if (!state.bInitialized)
        return;
    // The links are collected first because each destructor erases its entry from Chain(), which
    // would invalidate the iterator of a loop still running over it.
    std::vector<CDynLinkLibrary*> mine;
    for (CDynLinkLibrary* p : Chain())
        if (p->m_pModule == &state)
            mine.push_back(p);
    for (CDynLinkLibrary* p : mine)
        delete p;
    // Pointers returned by AfxFindString and AfxFindDialogTemplate point into these maps, so those
    // for this module dangle from here on.
    state.strings.clear();
    state.dialogs.clear();
    state.hModule = state.hResource = nullptr;
    state.bInitialized = FALSE;
}

// The handles are copied now, so the record must be initialised before the link is made. A link
// made earlier keeps a null m_hModule and is passed over in class and version searches, even if
// the record is filled later.
CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem),
      m_pModule(&state) {
    Chain().insert(Chain().begin(), this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    auto& chain = Chain();
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
}

namespace pelmora {

const CString* AfxFindString(UINT nID) {
    for (const CDynLinkLibrary* p : Chain()) {
        auto it = p->m_pModule->strings.find(nID);
        if (it != p->m_pModule->strings.end())
            return &it->second;
    }
    auto it = Framework().strings.find(nID);
    return it == Framework().strings.end() ? nullptr : &it->second;
}

// Unlike strings, dialog templates have no fallback to the framework, whose resources list none.
const DialogTemplate* AfxFindDialogTemplate(UINT nID) {
    for (const CDynLinkLibrary* p : Chain()) {
        auto it = p->m_pModule->dialogs.find(nID);
        if (it != p->m_pModule->dialogs.end())
            return &it->second;
    }
    return nullptr;
}

// The callback runs while the chain is being iterated, so it must not link or unlink a module. It
// has no way to stop the walk, and it sees a class name twice if two modules carry it.
void AfxForEachClass(const std::function<void(const CRuntimeClass*)>& fn) {
    for (const CDynLinkLibrary* p : Chain()) {
        if (!p->m_hModule)
            continue; // a link made for a module whose initialisation failed
        for (int i = 0; i < p->m_hModule->nClasses; ++i)
            fn(p->m_hModule->pClasses[i]);
    }
    for (const CRuntimeClass* pClass : kFrameworkClasses)
        fn(pClass);
}

const AFX_VERSIONINFO* AfxFindModuleVersion(const char* lpszModuleName) {
    for (const CDynLinkLibrary* p : Chain()) {
        const HINSTANCE hModule = p->m_hModule;
        // The first link with a matching name settles the answer: if its version is null, an older
        // link of the same name is not tried.
        if (hModule && hModule->lpszModuleName &&
            std::strcmp(hModule->lpszModuleName, lpszModuleName) == 0)
            return hModule->pVersion;
    }
    return nullptr;
}

CString AfxFormatVersion(const WORD wVersion[4]) {
    CString s;
    s.Format("%u.%u.%u.%u", unsigned(wVersion[0]), unsigned(wVersion[1]), unsigned(wVersion[2]),
             unsigned(wVersion[3]));
    return s;
}

int AfxGetModuleCount() {
    return int(Chain().size());
}

} // namespace pelmora
