/*
 * Loads small resource modules into the framework's chain and checks which string or class a
 * lookup finds. A module is a table of UTF-8 strings and runtime classes; initialising it converts
 * the strings to GBK, linking a CDynLinkLibrary makes them visible, and termination removes them
 * again. Lookups go from the newest link to the oldest and then to the framework's own resources.
 * The chain is shared by the whole process, so tests compare module counts with the count at their
 * start and undo what they link.
 */
#include "platform/Module.h"

#include "platform/Document.h"
#include "platform/Object.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// String numbers of these tests, clear of the framework's and the module library's.
constexpr UINT IDS_TEST_TEXT = 50001;
constexpr UINT IDS_TEST_FORMAT = 50002;
// Present in the older table alone, so finding it while both modules are loaded shows that the
// lookup moves on past the newer one.
constexpr UINT IDS_TEST_OLDER_ONLY = 50003;

const char kTestTextGbk[] = "\xB2\xE2\xCA\xD4\xD7\xD6\xB7\xFB\xB4\xAE"; // 测试字符串
const char kNewerTextGbk[] = "\xD0\xC2\xB5\xC4\xCE\xC4\xD7\xD6";        // 新的文字

// Two classes known by the same name, one per module, to see which module wins.
const CRuntimeClass kOlderThing = {"CModuleTestThing", 0, 0xFFFF, nullptr, nullptr};
const CRuntimeClass kNewerThing = {"CModuleTestThing", 0, 0xFFFF, nullptr, nullptr};

const AFX_STRING_RESOURCE kOlderStrings[] = {
    {IDS_TEST_TEXT, "测试字符串"},
    {IDS_TEST_FORMAT, "电压 %2.1fkV，%s"},
    {IDS_TEST_OLDER_ONLY, "old"},
};
const CRuntimeClass* const kOlderClasses[] = {&kOlderThing};
// The address of this structure serves as the module's instance handle. The tables are passed as
// pointer and count, so they must outlive the loaded module.
const AFX_MODULE_RESOURCES kOlder = {"Older", kOlderStrings, int(std::size(kOlderStrings)),
                                     kOlderClasses, int(std::size(kOlderClasses))};

// The first entry shadows the older module's string and the second one a string of the framework.
const AFX_STRING_RESOURCE kNewerStrings[] = {
    {IDS_TEST_TEXT, "新的文字"},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "打不开"},
};
const CRuntimeClass* const kNewerClasses[] = {&kNewerThing};
const AFX_MODULE_RESOURCES kNewer = {"Newer", kNewerStrings, int(std::size(kNewerStrings)),
                                     kNewerClasses, int(std::size(kNewerClasses))};

// A module loaded for the scope: initialised and linked, then terminated.
class LoadedModule {
public:
    // Linking comes after initialisation and is skipped if that failed. The link object isn't kept
    // here, because termination unlinks it through m_state.
    explicit LoadedModule(HINSTANCE hInst) {
        m_bLoaded = AfxInitExtensionModule(m_state, hInst);
        if (m_bLoaded)
            new CDynLinkLibrary(m_state);
    }
    // Also runs when loading failed; terminating a module that was never initialised does nothing.
    ~LoadedModule() { AfxTermExtensionModule(m_state); }
    // A copy would terminate the module a second time from its own destructor.
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    BOOL IsLoaded() const { return m_bLoaded; }
    AFX_EXTENSION_MODULE& State() { return m_state; }

private:
    AFX_EXTENSION_MODULE m_state;
    BOOL m_bLoaded;
};

CString Loaded(UINT nID) {
    CString s;
    // A failed load is reported with its number but doesn't stop the test; the caller's comparison
    // then fails as well.
    EXPECT_TRUE(s.LoadString(nID)) << nID;
    return s;
}

TEST(ModuleChainTest, ALinkedModulesStringsLoadAsGbk) {
    const int nBefore = pelmora::AfxGetModuleCount();
    CString s;
    // Shows that the number is unknown beforehand, so the later success must come from the module.
    EXPECT_FALSE(s.LoadString(IDS_TEST_TEXT));
    {
        LoadedModule module(&kOlder);
        ASSERT_TRUE(module.IsLoaded());
        EXPECT_TRUE(module.State().bInitialized);
        EXPECT_EQ(module.State().hModule, &kOlder);
        EXPECT_EQ(pelmora::AfxGetModuleCount(), nBefore + 1);

        EXPECT_STREQ(Loaded(IDS_TEST_TEXT), kTestTextGbk);
        EXPECT_EQ(pelmora::AfxToUtf8(Loaded(IDS_TEST_TEXT)), "测试字符串");
        // A string of the table as a format.
        s.Format(IDS_TEST_FORMAT, 10.5, pelmora::AfxUtf8("交流").GetString());
        // The argument for %s is converted to GBK first, since the format is GBK too and the whole
        // result is converted back here. The width 2 in %2.1f is a minimum, so 10.5 comes out in
        // full.
        EXPECT_EQ(pelmora::AfxToUtf8(s), "电压 10.5kV，交流");
        // The module has no such string, so the framework's own text is found.
        EXPECT_EQ(pelmora::AfxToUtf8(Loaded(AFX_IDP_FAILED_TO_OPEN_DOC)), "无法打开文件");
    }
    EXPECT_EQ(pelmora::AfxGetModuleCount(), nBefore);
    EXPECT_FALSE(s.LoadString(IDS_TEST_TEXT));
    // Before this load s held the formatted text; a failed load empties it instead of leaving the
    // old contents.
    EXPECT_TRUE(s.IsEmpty());
}

TEST(ModuleChainTest, TheNewestModuleWinsAndTheFrameworkComesLast) {
    const int nBefore = pelmora::AfxGetModuleCount();
    LoadedModule older(&kOlder);
    {
        // The inner scope unloads the newer module first, so that the older one's entries can be
        // seen coming back.
        LoadedModule newer(&kNewer);
        ASSERT_TRUE(newer.IsLoaded());
        EXPECT_EQ(pelmora::AfxGetModuleCount(), nBefore + 2);
        EXPECT_STREQ(Loaded(IDS_TEST_TEXT), kNewerTextGbk);
        EXPECT_STREQ(Loaded(IDS_TEST_OLDER_ONLY), "old") << "what the newer lacks";
        EXPECT_EQ(pelmora::AfxToUtf8(Loaded(AFX_IDP_FAILED_TO_OPEN_DOC)), "打不开")
            << "a module's string before the framework's";
        // Class names follow the same order as strings: both modules register this name and the
        // newer one answers.
        EXPECT_EQ(CRuntimeClass::FromName("CModuleTestThing"), &kNewerThing);
        EXPECT_EQ(CRuntimeClass::FromName("CDocument"), RUNTIME_CLASS(CDocument));
    }
    EXPECT_EQ(pelmora::AfxGetModuleCount(), nBefore + 1);
    EXPECT_STREQ(Loaded(IDS_TEST_TEXT), kTestTextGbk);
    EXPECT_EQ(pelmora::AfxToUtf8(Loaded(AFX_IDP_FAILED_TO_OPEN_DOC)), "无法打开文件");
    EXPECT_EQ(CRuntimeClass::FromName("CModuleTestThing"), &kOlderThing);
}

TEST(ModuleChainTest, TerminationUnlinksEveryLinkOfTheModule) {
    const int nBefore = pelmora::AfxGetModuleCount();
    AFX_EXTENSION_MODULE state;
    ASSERT_TRUE(AfxInitExtensionModule(state, &kOlder));
    new CDynLinkLibrary(state);
    new CDynLinkLibrary(state, TRUE);
    // The count is of links, not of modules: one state linked twice adds two.
    EXPECT_EQ(pelmora::AfxGetModuleCount(), nBefore + 2);
    // A single call has to remove both links, and it clears the converted strings and the handle
    // as well.
    AfxTermExtensionModule(state);
    EXPECT_EQ(pelmora::AfxGetModuleCount(), nBefore);
    EXPECT_FALSE(state.bInitialized);
    EXPECT_EQ(state.hModule, nullptr);
    EXPECT_TRUE(state.strings.empty());
    CString s;
    EXPECT_FALSE(s.LoadString(IDS_TEST_TEXT));
    EXPECT_EQ(CRuntimeClass::FromName("CModuleTestThing"), nullptr);
    // Terminating again, or a module never initialised, changes nothing.
    AfxTermExtensionModule(state);
    AFX_EXTENSION_MODULE never;
    AfxTermExtensionModule(never);
    EXPECT_EQ(pelmora::AfxGetModuleCount(), nBefore);
}

TEST(ModuleChainTest, TextsThatAreNotGbkMakeInitialisationFail) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"invalid UTF-8", "ab\xFF"},
        {"UTF-8 cut off", "电\xE5\x8E"},
        {"character that GBK lacks", "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first string converts and the second doesn't. The state must still end up with no
        // strings, so a failure halfway leaves nothing behind.
        const AFX_STRING_RESOURCE strings[] = {{IDS_TEST_TEXT, "fine"}, {IDS_TEST_FORMAT, c.text}};
        const AFX_MODULE_RESOURCES resources = {"Bad", strings, 2, nullptr, 0};
        AFX_EXTENSION_MODULE state;
        EXPECT_FALSE(AfxInitExtensionModule(state, &resources));
        EXPECT_FALSE(state.bInitialized);
        EXPECT_TRUE(state.strings.empty());
    }
    AFX_EXTENSION_MODULE state;
    // A null handle is refused in the same way, with a false result and an uninitialised state.
    EXPECT_FALSE(AfxInitExtensionModule(state, nullptr));
    EXPECT_FALSE(state.bInitialized);
}

} // namespace
