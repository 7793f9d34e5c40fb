/*
 * Checks how CDocument opens, saves, names and empties documents, using real files in a temporary
 * folder and a test backend that answers and records message boxes. CTestDoc supplies the content:
 * CDocument calls its Serialize to read or write and its DeleteContents to empty it, while a
 * counter and a failure switch let a test observe or disturb that path. The parameterised suites
 * cover paths that an open must refuse and targets whose links, owner or mode a save must keep. A
 * report's answer is queued before the call that raises it, and injected write failures are turned
 * off afterwards.
 */
#include "platform/Document.h"

#include "platform/Archive.h"
#include "platform/File.h"

#include "Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using pelmora::test::InTempDir;
using pelmora::test::ReadBytes;
using pelmora::test::TempDir;
using pelmora::test::TestBackend;
using pelmora::test::WriteBytes;

using Bytes = std::vector<unsigned char>;

// A document of two values, a WORD and a DWORD: six bytes on disk.
class CTestDoc : public CDocument {
public:
    WORD m_wVersion = 0;
    DWORD m_dwValue = 0;
    // Counts calls to DeleteContents, so a test can tell a document that was never emptied from
    // one emptied before reading, or emptied again after a failure.
    int m_nDeleteContents = 0;
    // Makes a store throw between the two values, when the WORD has gone into the archive but the
    // DWORD has not.
    bool m_bFailWhileStoring = false;

    // Both directions must handle the values in the same order, because the six bytes carry no
    // tags or lengths to tell them apart.
    void Serialize(CArchive& ar) override {
        EXPECT_EQ(ar.m_pDocument, this);
        if (ar.IsStoring()) {
            ar << m_wVersion;
            // The exception leaves Serialize half-way, so OnSaveDocument has to turn it into a
            // report and drop what was already written.
            if (m_bFailWhileStoring)
                throw std::bad_alloc();
            ar << m_dwValue;
        } else {
            ar >> m_wVersion >> m_dwValue;
        }
    }
    // Resets the values but not the switch or the counter, which have to outlast the calls they
    // control and count.
    void DeleteContents() override {
        ++m_nDeleteContents;
        m_wVersion = 0;
        m_dwValue = 0;
    }
};

// The values are stored low byte first: 02 00 is the WORD 2, and 17 12 98 BD is the DWORD
// 0xBD981217.
const Bytes kSixBytes = {0x02, 0x00, 0x17, 0x12, 0x98, 0xBD};

// Counts the direct entries of the folder, subfolders included, without going into them. A
// leftover temporary file therefore raises the count by one.
size_t FilesIn(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

class CDocumentTest : public testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a write failure still armed at that point
    // does not reach the next test. The depth check holds failed opens and saves to the same rule
    // as good ones: each wait cursor begun is also ended.
    void TearDown() override {
        pelmora::FileFailNthWrite(0);
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0) << "wait cursor left on";
    }
    TestBackend m_ui;
    TempDir m_dir;
};

TEST_F(CDocumentTest, OpenReadsTheFileAndClearsTheModifiedFlag) {
    const std::string path = m_dir.File("doc.bin");
    WriteBytes(path, kSixBytes);
    CTestDoc doc;
    // The document starts with other content and a set flag, so the checks below pass only if the
    // open replaces the one and clears the other.
    doc.m_dwValue = 99;
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.m_wVersion, 2);
    EXPECT_EQ(doc.m_dwValue, 0xBD981217u);
    // One call means emptied before reading and left alone after success; a failed read makes it
    // two.
    EXPECT_EQ(doc.m_nDeleteContents, 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(m_ui.MessageBoxes().empty());
    EXPECT_GE(m_ui.WaitCursorShown(), 1);
}

TEST_F(CDocumentTest, FailedOpensReportOnceWithTheFileAndTheCause) {
    const std::string truncated = m_dir.File("cut.bin");
    // Three bytes hold the whole WORD but only one of the DWORD's four, so reading starts well and
    // runs out in the second value.
    WriteBytes(truncated, Bytes(kSixBytes.begin(), kSixBytes.begin() + 3));
    const std::string folder = m_dir.File("folder.bin");
    std::filesystem::create_directory(folder);
    struct Case {
        const char* name;
        std::string path;
        const char* cause; // UTF-8
        // Separates failures before the document is touched from failures while reading, which
        // have already cost it its content.
        bool bOpened;      // the file was opened, so the document was emptied
    };
    const Case cases[] = {
        {"missing file", m_dir.File("missing.bin"), "找不到该文件。", false},
        {"directory", folder, "这是一个目录，不是文件。", false},
        {"truncated file", truncated, "文件不完整：数据在预期之前结束。", true},
    };
    for (const Case& c : cases) {
        // Both starting flags are needed: an open that fails early must keep either one, while a
        // failed read must end with the flag set even if it was clear before.
        for (BOOL bModified : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << c.name << ", modified " << bModified);
            m_ui.Clear();
            CTestDoc doc;
            doc.m_wVersion = 7;
            doc.m_dwValue = 8;
            doc.SetModifiedFlag(bModified);
            const std::string text = "无法打开文件“" + c.path + "”：" + c.cause;
            // Queued first because the box comes up inside OnOpenDocument, which returns only
            // after it is answered.
            m_ui.AnswerMessageBox(IDOK, text, MB_ICONEXCLAMATION);
            EXPECT_FALSE(doc.OnOpenDocument(c.path.c_str()));
            ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
            // 0x30 is MB_ICONEXCLAMATION with the plain OK button, whose own value is 0.
            EXPECT_EQ(m_ui.MessageBoxes()[0].nType, 0x30u);
            if (c.bOpened) {
                // Emptied before reading and again after the failure; the emptied document
                // no longer matches a file.
                EXPECT_EQ(doc.m_nDeleteContents, 2);
                // The version had been read as 2 by then, so only the second emptying brings the
                // document back to a known state.
                EXPECT_EQ(doc.m_dwValue, 0u);
                EXPECT_TRUE(doc.IsModified());
            } else {
                // Nothing was read: the document is as it was.
                EXPECT_EQ(doc.m_nDeleteContents, 0);
                EXPECT_EQ(doc.m_dwValue, 8u);
                EXPECT_EQ(doc.IsModified(), bModified);
            }
        }
    }
}

TEST_F(CDocumentTest, ReportShowsAGbkFileNameAsUtf8) {
    // "电压.bin" as the library holds names, in GBK.
    const std::string gbkPath = (m_dir.Path() / "").string() + "\xB5\xE7\xD1\xB9.bin";
    CTestDoc doc;
    // No text is asked for here; the recorded box is searched below instead, for the part that
    // matters.
    m_ui.AnswerMessageBox(IDOK);
    EXPECT_FALSE(doc.OnOpenDocument(gbkPath.c_str()));
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
    // The file does not exist, so the open fails and its report must carry the name converted to
    // UTF-8, not the raw GBK bytes.
    EXPECT_NE(m_ui.MessageBoxes()[0].text.find((m_dir.Path() / "电压.bin").string()),
              std::string::npos)
        << m_ui.MessageBoxes()[0].text;
}

TEST_F(CDocumentTest, SaveWritesTheBytesAndClearsTheModifiedFlag) {
    const std::string path = m_dir.File("doc.bin");
    CTestDoc doc;
    doc.m_wVersion = 2;
    doc.m_dwValue = 0xBD981217;
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(ReadBytes(path), kSixBytes);
    EXPECT_FALSE(doc.IsModified());
    // A single entry shows that nothing but the document itself stays in the folder after a good
    // save.
    EXPECT_EQ(FilesIn(m_dir.Path()), 1u);

    // A new file gets the usual mode; saving over a file keeps its mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The process mask can be read only by setting another, hence the change to 0 and straight
    // back above. With a mask of 022 the expected mode is 0666 less 022, that is 0644.
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0666 & ~mask));
    // Under a mask of 022 a fresh file would get 0644, so 0640 survives the second save only if
    // the save carries the mode over.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    doc.m_dwValue = 1;
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    // The version is unchanged and the DWORD 1 is stored as 01 00 00 00.
    EXPECT_EQ(ReadBytes(path), (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    EXPECT_TRUE(m_ui.MessageBoxes().empty());
}

TEST_F(CDocumentTest, FailedSaveLeavesThePreviousFileWhole) {
    const std::string path = m_dir.File("doc.bin");
    // Seven bytes, one more than a save writes, and all different from the new content, so a
    // partial overwrite or a cut would show.
    const Bytes previous = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11};
    struct Case {
        const char* name;
        int nFailWrite; // 0: Serialize itself fails
        const char* cause;
    };
    const Case cases[] = {
        {"disk full on the first write", 1, "磁盘已满。"},
        {"out of memory while serialising", 0, "内存不足。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.Clear();
        WriteBytes(path, previous);
        CTestDoc doc;
        doc.m_wVersion = 2;
        doc.SetModifiedFlag(TRUE);
        // A 0 in the table does two jobs: it selects the exception in Serialize here and leaves
        // the write injection off in the next call.
        doc.m_bFailWhileStoring = c.nFailWrite == 0;
        pelmora::FileFailNthWrite(c.nFailWrite);
        m_ui.AnswerMessageBox(IDOK, "无法保存文件“" + path + "”：" + c.cause, MB_ICONEXCLAMATION);
        EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
        // Turned off before the checks, so that a count which the save did not use up cannot
        // strike in the next case.
        pelmora::FileFailNthWrite(0);
        EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);
        // Old bytes, a single entry and a flag still set together mean that the user has lost
        // neither the file nor the knowledge that there are unsaved changes.
        EXPECT_EQ(ReadBytes(path), previous);
        EXPECT_EQ(FilesIn(m_dir.Path()), 1u) << "a temporary file was left behind";
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(CDocumentTest, SaveWhereNoFileCanBeReports) {
    const std::string folder = m_dir.File("folder.bin");
    std::filesystem::create_directory(folder);
    struct Case {
        const char* name;
        std::string path;
        const char* cause;
    };
    const Case cases[] = {
        {"missing directory", m_dir.File("none/doc.bin"), "找不到该文件。"},
        {"a directory in the way", folder, "这是一个目录，不是文件。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.Clear();
        CTestDoc doc;
        doc.SetModifiedFlag(TRUE);
        m_ui.AnswerMessageBox(IDOK, "无法保存文件“" + c.path + "”：" + c.cause, MB_ICONEXCLAMATION);
        EXPECT_FALSE(doc.OnSaveDocument(c.path.c_str()));
        EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(FilesIn(m_dir.Path()), 1u) << "only the folder";
        // The folder must still be a folder: the save may neither replace it nor remove it on the
        // way to its report.
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

TEST_F(CDocumentTest, SaveThenOpenRoundTrips) {
    // The bare file names below are resolved against the current folder, so this object comes
    // before any save.
    InTempDir cwd;
    CTestDoc doc;
    // 0xFFFF uses every bit of the WORD, and 0x01020304 has four different bytes, so bytes lost or
    // read back in another order would show.
    doc.m_wVersion = 0xFFFF;
    doc.m_dwValue = 0x01020304;
    ASSERT_TRUE(doc.OnSaveDocument("relative.bin"));
    CTestDoc copy;
    ASSERT_TRUE(copy.OnOpenDocument("relative.bin"));
    EXPECT_EQ(copy.m_wVersion, 0xFFFF);
    EXPECT_EQ(copy.m_dwValue, 0x01020304u);
}

TEST_F(CDocumentTest, SetPathNameMakesThePathAbsoluteAndTakesTheTitle) {
    InTempDir cwd;
    // Read only after the folder has been changed, since the expected paths are built on it.
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        const char* name;
        const char* path;
        // A std::string because it is joined at run time from the current folder; it must outlive
        // the comparison below.
        std::string expected;
        const char* title;
    };
    // No file is created for the relative names, so the path has to be completed from the text
    // alone. The title is the last component, and an empty path stays empty instead of turning
    // into the current folder.
    const Case cases[] = {
        {"relative", "doc.bin", here + "/doc.bin", "doc.bin"},
        {"relative with folder", "sub/doc.bin", here + "/sub/doc.bin", "doc.bin"},
        {"absolute", "/srv/data/doc.bin", "/srv/data/doc.bin", "doc.bin"},
        {"root", "/doc.bin", "/doc.bin", "doc.bin"},
        {"GBK name", "\xB5\xE7\xD1\xB9.bin", here + "/\xB5\xE7\xD1\xB9.bin",
         "\xB5\xE7\xD1\xB9.bin"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDoc doc;
        doc.SetPathName(c.path);
        EXPECT_STREQ(doc.GetPathName(), c.expected.c_str());
        EXPECT_STREQ(doc.GetTitle(), c.title);
    }
}

TEST_F(CDocumentTest, SetPathNameInAFolderWithAChineseName) {
    // The system names the current folder in UTF-8; the document's path is GBK throughout.
    InTempDir cwd;
    std::filesystem::create_directory("电压");
    std::filesystem::current_path("电压");
    const std::string here = std::filesystem::current_path().string();
    CTestDoc doc;
    doc.SetPathName("\xB5\xE7\xD1\xB9.bin");
    // The conversion takes the whole path as GBK, so the comparison holds only if the folder part
    // was converted from UTF-8 before the name was joined to it.
    EXPECT_EQ(pelmora::AfxToUtf8(doc.GetPathName()), here + "/电压.bin");
    EXPECT_STREQ(doc.GetTitle(), "\xB5\xE7\xD1\xB9.bin");
    // The path names the file that a save creates.
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    // Looked up by its UTF-8 name, which shows that the save converted the whole GBK path back for
    // the system.
    EXPECT_TRUE(std::filesystem::exists(here + "/电压.bin"));
}

TEST_F(CDocumentTest, NewDocumentEmptiesAndClearsTheModifiedFlag) {
    CTestDoc doc;
    doc.m_dwValue = 5;
    // Called without an argument, it sets the flag, as the next check confirms.
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_nDeleteContents, 1);
    EXPECT_EQ(doc.m_dwValue, 0u);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace

namespace {

using pelmora::test::AsUnprivileged;
using pelmora::test::Hostile;

// Files that an open must refuse at once: the report names the file and the cause, and
// the document is left as it was.
class CDocumentRefusesToOpen : public testing::TestWithParam<pelmora::test::HostileCase> {};

// Creation comes first and the change of user second, so the rights needed to set up the file are
// still there.
TEST_P(CDocumentRefusesToOpen, WithoutHangingOrReading) {
    const pelmora::test::HostileCase& c = GetParam();
    TestBackend ui;
    TempDir dir;
    const std::string path = pelmora::test::MakeHostile(c.kind, dir);
    // Declared after the folder and so destroyed before it: the original rights are back when the
    // folder is cleaned up.
    AsUnprivileged user;
    CTestDoc doc;
    doc.m_dwValue = 8;
    ui.AnswerMessageBox(IDOK, "无法打开文件“" + path + "”：" + c.cause, MB_ICONEXCLAMATION);
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    // Zero calls mean that the refusal came before the document was emptied, so the value set
    // above is still there.
    EXPECT_EQ(doc.m_nDeleteContents, 0);
    EXPECT_EQ(doc.m_dwValue, 8u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CDocumentRefusesToOpen,
                         testing::ValuesIn(pelmora::test::HostileCases()),
                         pelmora::test::HostileCaseName);

// The identity of a file on disk.
struct Identity {
    dev_t dev;
    ino_t ino;
    nlink_t nlink;
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

// stat follows symbolic links, so a link's path gives the identity of the file it leads to.
Identity IdentityOf(const std::string& path) {
    struct stat st {};
    // A fatal assertion cannot be used in a function that returns a value; on failure the zeroed
    // struct is returned.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    return {st.st_dev, st.st_ino, st.st_nlink, st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

// Longer than the six bytes of a save, so a file written in place without being shortened would
// keep a stray 0x11 at its end.
const Bytes kOld = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11};

// A save onto a file that has an identity of its own: the case prepares the folder and
// names the path to save to; the save keeps the real file's inode, links, owner and mode,
// or is refused with the usual report and leaves the file as it was.
struct SaveCase {
    const char* name;
    std::function<std::string(const TempDir&)> prepare; // the path to save to
    // Relative to the folder, and it may lie in a subfolder. A refused case with no regular file
    // behind it names one that does not exist.
    std::string real;    // the file that must receive the content, in the folder
    const char* refused; // the cause of the report, or nullptr when the save succeeds
    bool bNeedsRoot;     // sets up files of another owner
    bool bUnprivileged;  // saves as an unprivileged user
    // False where a replacement would lose something: hard links would part from each other, and
    // an unprivileged user cannot give a new file to another owner. It has no effect when the save
    // is refused or the file is new.
    bool bNewInode;      // the real file is replaced rather than written in place
    // Extra checks for the one case, run last; it may be empty.
    std::function<void(const TempDir&)> check;
};

// GoogleTest finds this overload through the parameter's type and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class CDocumentSavesOnto : public testing::TestWithParam<SaveCase> {};

TEST_P(CDocumentSavesOnto, TheRealFileKeepingItsIdentity) {
    const SaveCase& c = GetParam();
    // Only root may give a file away with chown or switch to another user, so these cases are
    // skipped for others.
    if (c.bNeedsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    TestBackend ui;
    TempDir dir;
    // Everyone may create and rename files here. A refusal in the cases with another user
    // therefore has to come from the file's own permissions, not from the folder's.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0777));
    const std::string path = c.prepare(dir);
    const std::string real = dir.File(c.real);
    // exists follows links as well, so this is false for a chain that ends at a file yet to be
    // created.
    const bool bExisted = std::filesystem::exists(real);
    const Identity before = bExisted ? IdentityOf(real) : Identity{};
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to make the two
        // lists comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> namesBefore = entries();

    CTestDoc doc;
    doc.m_wVersion = 2;
    doc.m_dwValue = 0xBD981217;
    doc.SetModifiedFlag(TRUE);
    if (c.refused)
        ui.AnswerMessageBox(IDOK, "无法保存文件“" + path + "”：" + c.refused, MB_ICONEXCLAMATION);
    BOOL bSaved;
    {
        // The optional confines the other user to the save: the closing brace restores the rights
        // before the results are read.
        std::optional<AsUnprivileged> user;
        if (c.bUnprivileged)
            user.emplace();
        bSaved = doc.OnSaveDocument(path.c_str());
    }
    EXPECT_EQ(bSaved, c.refused == nullptr);
    EXPECT_EQ(doc.IsModified(), c.refused != nullptr);
    // Three outcomes: the new six bytes after a save, the old seven after a refusal, and nothing
    // when a refused target never existed.
    EXPECT_EQ(ReadBytes(real), c.refused ? (bExisted ? kOld : Bytes{}) : kSixBytes);
    if (bExisted) {
        const Identity after = IdentityOf(real);
        // The inode stays when the file is written in place or the save is refused, and must
        // change otherwise. HardLinks expects the same number, PlainFile a new one, and ReadOnly
        // the same because nothing was written.
        EXPECT_EQ(after.ino == before.ino, !c.bNewInode || c.refused);
        EXPECT_EQ(after.nlink, before.nlink);
        EXPECT_EQ(after.uid, before.uid);
        EXPECT_EQ(after.gid, before.gid);
        EXPECT_EQ(after.mode, before.mode);
    }
    // Nothing beside the file, not even a temporary one.
    std::vector<std::string> namesAfter = entries();
    // A file the save was meant to create is taken out before comparing. For sub/new.bin nothing
    // is found to erase, as only the top folder is listed.
    if (!bExisted && !c.refused)
        namesAfter.erase(std::remove(namesAfter.begin(), namesAfter.end(), c.real),
                         namesAfter.end());
    EXPECT_EQ(namesAfter, namesBefore);
    if (c.check)
        c.check(dir);
}

// Writes the old content first and sets the mode after it, because a file at 0444 could no longer
// be written by an ordinary user. Setting it explicitly also makes the mode independent of the
// process mask.
std::string Old(const TempDir& dir, const std::string& name, mode_t mode = 0644) {
    WriteBytes(dir.File(name), kOld);
    std::filesystem::permissions(dir.File(name), std::filesystem::perms(mode));
    return dir.File(name);
}

constexpr unsigned kNobody = AsUnprivileged::kNobody;
// The usual limit for a name is 255 bytes, so this one is valid itself but leaves no room for a
// leading dot and a 15-byte ending; the temporary name has to shorten it.
const std::string kLongName = std::string(246, 'n') + ".bin"; // 250 bytes

INSTANTIATE_TEST_SUITE_P(
    Cases, CDocumentSavesOnto,
    testing::Values(
        SaveCase{"PlainFile", [](const TempDir& d) { return Old(d, "doc.bin", 0640); }, "doc.bin",
                 nullptr, false, false, true, nullptr},
        SaveCase{
            "Symlink",
            [](const TempDir& d) {
                Old(d, "real.bin", 0600);
                // The target is relative to the folder of the link, not to the current folder, so
                // the save must resolve it from there.
                std::filesystem::create_symlink("real.bin", d.File("link.bin"));
                return d.File("link.bin");
            },
            "real.bin", nullptr, false, false, true,
            [](const TempDir& d) { EXPECT_TRUE(std::filesystem::is_symlink(d.File("link.bin"))); }},
        SaveCase{"SymlinkChainToANewFile",
                 [](const TempDir& d) {
                     std::filesystem::create_directory(d.File("sub"));
                     std::filesystem::create_symlink("sub/link2.bin", d.File("link1.bin"));
                     // Relative to sub, so the chain ends at sub/new.bin. Resolving it from the
                     // top folder would create new.bin there, and the comparison of names would
                     // fail.
                     std::filesystem::create_symlink("new.bin", d.File("sub/link2.bin"));
                     return d.File("link1.bin");
                 },
                 "sub/new.bin", nullptr, false, false, true,
                 [](const TempDir& d) {
                     EXPECT_TRUE(std::filesystem::is_symlink(d.File("link1.bin")));
                     EXPECT_TRUE(std::filesystem::is_symlink(d.File("sub/link2.bin")));
                     EXPECT_EQ(std::filesystem::directory_entry(d.File("sub")).exists(), true);
                 }},
        SaveCase{"HardLinks",
                 [](const TempDir& d) {
                     Old(d, "a.bin");
                     // Replacing a.bin would leave b.bin with the old content, so this case needs
                     // the bytes written into the shared inode.
                     std::filesystem::create_hard_link(d.File("a.bin"), d.File("b.bin"));
                     return d.File("a.bin");
                 },
                 "a.bin", nullptr, false, false, false,
                 [](const TempDir& d) {
                     EXPECT_EQ(ReadBytes(d.File("b.bin")), kSixBytes);
                     EXPECT_TRUE(std::filesystem::equivalent(d.File("a.bin"), d.File("b.bin")));
                 }},
        SaveCase{"ReadOnly", [](const TempDir& d) { return Old(d, "doc.bin", 0444); }, "doc.bin",
                 "拒绝访问。", false, false, true, nullptr},
        SaveCase{"ReadOnlyThroughASymlink",
                 [](const TempDir& d) {
                     // The case is not tied to a user, so the refusal is expected even from root,
                     // whom the system itself would let write to a 0444 file.
                     Old(d, "real.bin", 0444);
                     std::filesystem::create_symlink("real.bin", d.File("link.bin"));
                     return d.File("link.bin");
                 },
                 "real.bin", "拒绝访问。", false, false, true, nullptr},
        SaveCase{"OtherOwnerSavedByRoot",
                 [](const TempDir& d) {
                     std::string p = Old(d, "doc.bin", 0640);
                     // A replacement made by root would belong to root, so the save has to hand
                     // the new file to this owner and group to pass the identity check.
                     EXPECT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
                     return p;
                 },
                 "doc.bin", nullptr, true, false, true, nullptr},
        SaveCase{"OtherOwnerSavedByAUserWhoMayWriteIt",
                 [](const TempDir& d) { return Old(d, "doc.bin", 0666); }, "doc.bin", nullptr, true,
                 true, false, nullptr},
        SaveCase{"OtherOwnerSavedByAUserWhoMayNotWriteIt",
                 [](const TempDir& d) { return Old(d, "doc.bin", 0644); }, "doc.bin", "拒绝访问。",
                 true, true, true, nullptr},
        SaveCase{"NameOf250Bytes", [](const TempDir& d) { return Old(d, kLongName); }, kLongName,
                 nullptr, false, false, true, nullptr},
        SaveCase{"NewFileOf250Bytes", [](const TempDir& d) { return d.File(kLongName); }, kLongName,
                 nullptr, false, false, true, nullptr},
        SaveCase{
            "SymlinkLoop",
            [](const TempDir& d) { return pelmora::test::MakeHostile(Hostile::kSymlinkLoop, d); },
            "no-such-file", "路径无效。", false, false, true, nullptr},
        SaveCase{"Fifo",
                 [](const TempDir& d) { return pelmora::test::MakeHostile(Hostile::kFifo, d); },
                 "no-such-file", "这不是普通文件。", false, false, true, nullptr}),
    [](const testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

TEST_F(CDocumentTest, TheTemporaryFileIsHiddenAndFitsTheNameLimit) {
    // What a save killed half-way would leave: a hidden name that says what it is.
    for (const std::string& name : {std::string("doc.bin"), std::string(250, 'x')}) {
        SCOPED_TRACE(name.size());
        std::vector<std::string> seen;
        // Looks at the folder from inside the save, the one moment when the temporary file can be
        // seen.
        struct CWatchingDoc : CTestDoc {
            std::function<void()> onStore;
            void Serialize(CArchive& ar) override {
                if (ar.IsStoring())
                    onStore();
                CTestDoc::Serialize(ar);
            }
        } doc;
        doc.onStore = [&] {
            for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
                seen.push_back(e.path().filename().string());
        };
        ASSERT_TRUE(doc.OnSaveDocument(m_dir.File(name).c_str()));
        // The single entry is the temporary file; the target does not exist yet while the document
        // is being stored.
        ASSERT_EQ(seen.size(), 1u);
        const std::string& temp = seen[0];
        EXPECT_LE(temp.size(), 255u);
        // A search allowed to match only at position 0 is a test for a prefix. The first 20 bytes
        // are enough for both names: all of doc.bin, or 20 of the 250 x's.
        EXPECT_EQ(temp.rfind("." + name.substr(0, 20), 0), 0u) << temp;
        // The name ends in nine fixed characters and six that vary. For doc.bin it has 8 + 9 + 6 =
        // 23 characters, so the fixed part starts at 23 - 15 = 8.
        EXPECT_EQ(temp.substr(temp.size() - 15, 9), ".pelmora-") << temp;
        // Removed so that the next pass again finds only the temporary file in the folder.
        std::filesystem::remove(m_dir.File(name));
    }
}

TEST_F(CDocumentTest, AFailedInPlaceSaveLeavesEveryLinkWhole) {
    // The write over the target is the second one; the first fills the new file beside it.
    const std::string a = m_dir.File("a.bin");
    WriteBytes(a, kOld);
    // The second link is what makes the save write into the existing file instead of replacing it.
    std::filesystem::create_hard_link(a, m_dir.File("b.bin"));
    CTestDoc doc;
    doc.m_wVersion = 2;
    doc.m_dwValue = 0xBD981217;
    pelmora::FileFailNthWrite(2);
    m_ui.AnswerMessageBox(IDOK, "无法保存文件“" + a + "”：磁盘已满。", MB_ICONEXCLAMATION);
    EXPECT_FALSE(doc.OnSaveDocument(a.c_str()));
    EXPECT_EQ(ReadBytes(a), kOld);
    // Both names lead to the same inode, so a damaged target would show under either.
    EXPECT_EQ(ReadBytes(m_dir.File("b.bin")), kOld);
    // The new content stays beside them under the temporary name, complete.
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
        if (e.path().filename().string().rfind(".a.bin.pelmora-", 0) == 0)
            kept.push_back(e.path().string());
    // Unlike a failed replacement, this failure keeps its temporary file, since the target had
    // already been opened to a write.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(kept[0]), kSixBytes);
}

} // namespace
