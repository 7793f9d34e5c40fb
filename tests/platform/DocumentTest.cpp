/*
 * Drives CDocument through real opens, saves and path changes in scratch folders, then checks the
 * bytes on disk, the modified flag and the message boxes recorded by a TestBackend. CTestDoc
 * supplies a fixed six-byte format, so expected file contents can be written out by hand. Faults
 * come from the FileFailNthWrite and FileFailNthSync switches, which stay set until given 0, so
 * the tests and the fixtures' TearDown reset them. Later groups save over symlinks, hard links,
 * other users' files and ACLs, or fail and kill the save part-way, and check what is left in the
 * folder.
 */
#include "platform/Document.h"

#include "platform/Archive.h"
#include "platform/File.h"

#include "Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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
    // Tells a document that was never emptied (0) from one emptied before reading (1) and one
    // emptied again after a failed read (2).
    int m_nDeleteContents = 0;
    bool m_bFailWhileStoring = false;

    void Serialize(CArchive& ar) override {
        // The archive has to carry its document in both directions, loading and storing.
        EXPECT_EQ(ar.m_pDocument, this);
        if (ar.IsStoring()) {
            ar << m_wVersion;
            // Throws after the WORD has gone into the archive and before the DWORD, so the save
            // breaks with half its content produced. The exception is a standard one, not a
            // CException, and the save still has to turn it into a report.
            if (m_bFailWhileStoring)
                throw std::bad_alloc();
            ar << m_dwValue;
        } else {
            // The format has no tags, so the order must match the storing branch. A three-byte
            // file satisfies the WORD and runs out inside the DWORD.
            ar >> m_wVersion >> m_dwValue;
        }
    }
    void DeleteContents() override {
        ++m_nDeleteContents;
        m_wVersion = 0;
        m_dwValue = 0;
    }
};

// Both values are stored low byte first: 02 00 is the WORD 2, and 17 12 98 BD is the DWORD
// 0xBD981217.
const Bytes kSixBytes = {0x02, 0x00, 0x17, 0x12, 0x98, 0xBD};

// Counts entries of any kind, subfolders included, without going into them.
size_t FilesIn(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

class CDocumentTest : public testing::Test {
protected:
    void TearDown() override {
        // Zero turns the injected failure off, so a test that stops early at an ASSERT cannot pass
        // it on to the next one.
        pelmora::FileFailNthWrite(0);
        // Holds after failed opens and saves too: each path out of the document must undo its wait
        // cursor.
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0) << "wait cursor left on";
    }
    TestBackend m_ui;
    TempDir m_dir;
};

TEST_F(CDocumentTest, OpenReadsTheFileAndClearsTheModifiedFlag) {
    const std::string path = m_dir.File("doc.bin");
    WriteBytes(path, kSixBytes);
    CTestDoc doc;
    // The document starts with a stale value and a set flag, so the checks below pass only if the
    // open really changes both.
    doc.m_dwValue = 99;
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.m_wVersion, 2);
    EXPECT_EQ(doc.m_dwValue, 0xBD981217u);
    EXPECT_EQ(doc.m_nDeleteContents, 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(m_ui.MessageBoxes().empty());
    EXPECT_GE(m_ui.WaitCursorShown(), 1);
}

TEST_F(CDocumentTest, FailedOpensReportOnceWithTheFileAndTheCause) {
    const std::string truncated = m_dir.File("cut.bin");
    // Three bytes hold the whole WORD and one byte of the DWORD, so the failure comes in the
    // middle of Serialize, after the document was emptied.
    WriteBytes(truncated, Bytes(kSixBytes.begin(), kSixBytes.begin() + 3));
    const std::string folder = m_dir.File("folder.bin");
    std::filesystem::create_directory(folder);
    struct Case {
        const char* name;
        std::string path;
        const char* cause; // UTF-8
        bool bOpened;      // the file was opened, so the document was emptied
    };
    const Case cases[] = {
        {"missing file", m_dir.File("missing.bin"), "找不到该文件。", false},
        {"directory", folder, "这是一个目录，不是文件。", false},
        {"truncated file", truncated, "文件不完整：数据在预期之前结束。", true},
    };
    for (const Case& c : cases) {
        // Both states are needed: a failure before the file is opened must keep the flag as it
        // was, while a failure after it must set the flag even if it was clear.
        for (BOOL bModified : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << c.name << ", modified " << bModified);
            m_ui.Clear();
            CTestDoc doc;
            doc.m_wVersion = 7;
            doc.m_dwValue = 8;
            doc.SetModifiedFlag(bModified);
            const std::string text = "无法打开文件“" + c.path + "”：" + c.cause;
            // The answer is set up before the open because the box comes up inside it.
            m_ui.AnswerMessageBox(IDOK, text, MB_ICONEXCLAMATION);
            EXPECT_FALSE(doc.OnOpenDocument(c.path.c_str()));
            ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
            // MB_ICONEXCLAMATION is 0x30 and MB_OK is 0, so the exact comparison also rules out
            // further buttons or flags.
            EXPECT_EQ(m_ui.MessageBoxes()[0].nType, 0x30u);
            if (c.bOpened) {
                // Emptied before reading and again after the failure; the emptied document
                // no longer matches a file.
                EXPECT_EQ(doc.m_nDeleteContents, 2);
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
    m_ui.AnswerMessageBox(IDOK);
    // No such file exists, so the open fails and its report has to convert the name from GBK.
    EXPECT_FALSE(doc.OnOpenDocument(gbkPath.c_str()));
    ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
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
    EXPECT_EQ(FilesIn(m_dir.Path()), 1u);

    // A new file gets the usual mode; saving over a file keeps its mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A new file gets 0666 less the umask, for example 0644 with 022. The umask can be read only
    // by setting it, hence the pair of calls above.
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0666 & ~mask));
    // 0640 differs from what the common umask of 022 gives, so a save that fell back to the mode
    // of a new file would show.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    doc.m_dwValue = 1;
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(ReadBytes(path), (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    EXPECT_TRUE(m_ui.MessageBoxes().empty());
}

TEST_F(CDocumentTest, FailedSaveLeavesThePreviousFileWhole) {
    const std::string path = m_dir.File("doc.bin");
    // One byte longer than a saved document and different from it at each position, so a partly
    // overwritten file cannot pass for the old one.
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
        // One number picks the fault: 0 makes Serialize throw and, passed to FileFailNthWrite,
        // injects nothing; 1 lets Serialize finish and fails the first write.
        doc.m_bFailWhileStoring = c.nFailWrite == 0;
        pelmora::FileFailNthWrite(c.nFailWrite);
        m_ui.AnswerMessageBox(IDOK, "无法保存文件“" + path + "”：" + c.cause, MB_ICONEXCLAMATION);
        EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
        pelmora::FileFailNthWrite(0);
        EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);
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
        // In the first case this also shows that the save did not create the missing directory
        // "none".
        EXPECT_EQ(FilesIn(m_dir.Path()), 1u) << "only the folder";
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

TEST_F(CDocumentTest, SaveThenOpenRoundTrips) {
    // Moves the test into a scratch folder, so the relative names below resolve there.
    InTempDir cwd;
    CTestDoc doc;
    // All bits set shows a WORD that is widened with its sign, and the four different bytes of the
    // DWORD show a wrong byte order.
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
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        const char* name;
        const char* path;
        std::string expected;
        const char* title;
    };
    // None of the folders named here has to exist, since the path is worked out without opening
    // anything. A GBK name keeps its bytes, and an empty path stays empty rather than turning into
    // the current folder.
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
    // The GBK path is converted before comparing, because the folder's name comes from the system
    // in UTF-8.
    EXPECT_EQ(pelmora::AfxToUtf8(doc.GetPathName()), here + "/电压.bin");
    EXPECT_STREQ(doc.GetTitle(), "\xB5\xE7\xD1\xB9.bin");
    // The path names the file that a save creates.
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    // The file appears under its UTF-8 name, so the save has translated the GBK path on the way to
    // the system.
    EXPECT_TRUE(std::filesystem::exists(here + "/电压.bin"));
}

TEST_F(CDocumentTest, NewDocumentEmptiesAndClearsTheModifiedFlag) {
    CTestDoc doc;
    doc.m_dwValue = 5;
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

TEST_P(CDocumentRefusesToOpen, WithoutHangingOrReading) {
    const pelmora::test::HostileCase& c = GetParam();
    TestBackend ui;
    TempDir dir;
    const std::string path = pelmora::test::MakeHostile(c.kind, dir);
    // Root passes the kernel's permission checks, so the open runs as an unprivileged user. The
    // file is made before this with the runner's own rights, and the object, declared after the
    // folder, is destroyed before the folder is.
    AsUnprivileged user;
    CTestDoc doc;
    doc.m_dwValue = 8;
    ui.AnswerMessageBox(IDOK, "无法打开文件“" + path + "”：" + c.cause, MB_ICONEXCLAMATION);
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    // Zero means the open was refused before the document was emptied.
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

Identity IdentityOf(const std::string& path) {
    // Zeroed, so that the fields hold a known value if stat fails; the EXPECT below does not stop
    // the test.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask strips the file type and keeps the permission, setuid, setgid and sticky bits, so
    // the mode can be compared with numbers such as 0640. stat follows symlinks, so this describes
    // the real file.
    return {st.st_dev, st.st_ino, st.st_nlink, st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

// One byte longer than kSixBytes: a save that writes in place must also shorten the file, or the
// final 0x11 would remain.
const Bytes kOld = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11};

// A save onto a file that has an identity of its own: the case prepares the folder and
// names the path to save to; the save keeps the real file's inode, links, owner and mode,
// or is refused with the usual report and leaves the file as it was.
struct SaveCase {
    const char* name;
    std::function<std::string(const TempDir&)> prepare; // the path to save to
    // Names a file that does not exist when the case has no real file to compare, as with the
    // symlink loop and the FIFO.
    std::string real;    // the file that must receive the content, in the folder
    const char* refused; // the cause of the report, or nullptr when the save succeeds
    bool bNeedsRoot;     // sets up files of another owner
    bool bUnprivileged;  // saves as an unprivileged user
    // Has no effect in refused cases, where the inode must stay the same in any event.
    bool bNewInode;      // the real file is replaced rather than written in place
    std::function<void(const TempDir&)> check;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failure would show the struct as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class CDocumentSavesOnto : public testing::TestWithParam<SaveCase> {};

TEST_P(CDocumentSavesOnto, TheRealFileKeepingItsIdentity) {
    const SaveCase& c = GetParam();
    if (c.bNeedsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    TestBackend ui;
    TempDir dir;
    // Open to all, so the unprivileged user can create and rename files here and a refusal comes
    // from the file itself, not from its folder.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0777));
    const std::string path = c.prepare(dir);
    const std::string real = dir.File(c.real);
    const bool bExisted = std::filesystem::exists(real);
    const Identity before = bExisted ? IdentityOf(real) : Identity{};
    // Lists the top level only, so a file saved into "sub" does not appear.
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(e.path().filename().string());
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
        // The optional lets the switch of user depend on the case, and the enclosing block ends it
        // before the checks, which then read with the runner's rights.
        std::optional<AsUnprivileged> user;
        if (c.bUnprivileged)
            user.emplace();
        bSaved = doc.OnSaveDocument(path.c_str());
    }
    EXPECT_EQ(bSaved, c.refused == nullptr);
    EXPECT_EQ(doc.IsModified(), c.refused != nullptr);
    // A refused save leaves the old bytes, or no file at all, which ReadBytes gives as empty; a
    // successful one leaves the six new bytes.
    EXPECT_EQ(ReadBytes(real), c.refused ? (bExisted ? kOld : Bytes{}) : kSixBytes);
    if (bExisted) {
        const Identity after = IdentityOf(real);
        // The inode must stay when the file is written in place or the save is refused. ReadOnly,
        // for example, has bNewInode set but is refused, so the right side is true and the number
        // may not change.
        EXPECT_EQ(after.ino == before.ino, !c.bNewInode || c.refused);
        EXPECT_EQ(after.nlink, before.nlink);
        EXPECT_EQ(after.uid, before.uid);
        EXPECT_EQ(after.gid, before.gid);
        EXPECT_EQ(after.mode, before.mode);
    }
    // Nothing beside the file, not even a temporary one.
    std::vector<std::string> namesAfter = entries();
    // A save that creates a file adds its name, which is taken out before comparing. For
    // "sub/new.bin" nothing matches, and the lists already agree because they do not reach into
    // "sub".
    if (!bExisted && !c.refused)
        namesAfter.erase(std::remove(namesAfter.begin(), namesAfter.end(), c.real),
                         namesAfter.end());
    EXPECT_EQ(namesAfter, namesBefore);
    if (c.check)
        c.check(dir);
}

// Sets the mode explicitly, since the mode given at creation is subject to the umask, and returns
// the path so that a case can hand it straight on.
std::string Old(const TempDir& dir, const std::string& name, mode_t mode = 0644) {
    WriteBytes(dir.File(name), kOld);
    std::filesystem::permissions(dir.File(name), std::filesystem::perms(mode));
    return dir.File(name);
}

constexpr unsigned kNobody = AsUnprivileged::kNobody;
// A temporary name made of a dot, the full name and the 15-byte suffix would take 266 bytes, over
// the usual limit of 255, so the save has to shorten the name.
const std::string kLongName = std::string(246, 'n') + ".bin"; // 250 bytes

// The cases fall into three outcomes. A file with one link is replaced by a new inode when the
// saver owns it or is root; a file with several links, or one that belongs to another user and is
// writable for the saver, is written in place; a read-only file, a symlink loop or a FIFO is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CDocumentSavesOnto,
    testing::Values(
        SaveCase{"PlainFile", [](const TempDir& d) { return Old(d, "doc.bin", 0640); }, "doc.bin",
                 nullptr, false, false, true, nullptr},
        SaveCase{
            "Symlink",
            [](const TempDir& d) {
                Old(d, "real.bin", 0600);
                // The target is relative, so it resolves against the folder of the link, not the
                // working directory.
                std::filesystem::create_symlink("real.bin", d.File("link.bin"));
                return d.File("link.bin");
            },
            "real.bin", nullptr, false, false, true,
            [](const TempDir& d) { EXPECT_TRUE(std::filesystem::is_symlink(d.File("link.bin"))); }},
        SaveCase{"SymlinkChainToANewFile",
                 [](const TempDir& d) {
                     std::filesystem::create_directory(d.File("sub"));
                     std::filesystem::create_symlink("sub/link2.bin", d.File("link1.bin"));
                     // Relative to "sub", where this link lies, so the new file must appear as
                     // "sub/new.bin". A save that resolved each link against the first folder
                     // would create "new.bin" in the wrong place.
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
                     // Replacing a.bin by a rename would leave b.bin on the old inode with the old
                     // content, so this save has to write through the shared inode.
                     Old(d, "a.bin");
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
                     // The mode of the real file decides, not that of the link. The case does not
                     // switch users, so the refusal must hold even for root, whom the kernel would
                     // let write.
                     Old(d, "real.bin", 0444);
                     std::filesystem::create_symlink("real.bin", d.File("link.bin"));
                     return d.File("link.bin");
                 },
                 "real.bin", "拒绝访问。", false, false, true, nullptr},
        SaveCase{"OtherOwnerSavedByRoot",
                 [](const TempDir& d) {
                     std::string p = Old(d, "doc.bin", 0640);
                     // Root creates the replacement as its own file, so the save has to give it
                     // back to the former owner and group; the uid and gid checks depend on that.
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
        // Serialize runs while the temporary file exists and has not yet taken its final name, so
        // a listing made from inside it catches that name.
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
        // The target is new and does not exist yet while storing, so the temporary file is the
        // only entry.
        ASSERT_EQ(seen.size(), 1u);
        const std::string& temp = seen[0];
        EXPECT_LE(temp.size(), 255u);
        // rfind with position 0 tests for a prefix. Up to 20 characters of the name must survive:
        // all of "doc.bin", or the first 20 of the long name.
        EXPECT_EQ(temp.rfind("." + name.substr(0, 20), 0), 0u) << temp;
        // The last 15 characters are ".pelmora-", which is 9, and a suffix of 6 that varies.
        EXPECT_EQ(temp.substr(temp.size() - 15, 9), ".pelmora-") << temp;
        // Leaves the folder empty for the next name, which again expects to see a single entry.
        std::filesystem::remove(m_dir.File(name));
    }
}

TEST_F(CDocumentTest, AFailedInPlaceSaveLeavesEveryLinkWhole) {
    // The write over the target is the second one; the first fills the new file beside it.
    const std::string a = m_dir.File("a.bin");
    WriteBytes(a, kOld);
    std::filesystem::create_hard_link(a, m_dir.File("b.bin"));
    CTestDoc doc;
    doc.m_wVersion = 2;
    doc.m_dwValue = 0xBD981217;
    pelmora::FileFailNthWrite(2);
    m_ui.AnswerMessageBox(IDOK, "无法保存文件“" + a + "”：磁盘已满。", MB_ICONEXCLAMATION);
    EXPECT_FALSE(doc.OnSaveDocument(a.c_str()));
    // The write that fails is the first one over the target, so none of its bytes have changed,
    // and b.bin shares the same inode.
    EXPECT_EQ(ReadBytes(a), kOld);
    EXPECT_EQ(ReadBytes(m_dir.File("b.bin")), kOld);
    // The new content stays beside them under the temporary name, complete.
    std::vector<std::string> kept;
    // The prefix also matches names that go on with "copy-", which the new file takes before the
    // target is touched.
    for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
        if (e.path().filename().string().rfind(".a.bin.pelmora-", 0) == 0)
            kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(kept[0]), kSixBytes);
}

} // namespace

namespace {

using pelmora::FileEvent;
using pelmora::test::TempDir;
using pelmora::test::TestBackend;

// The names in a folder, sorted.
std::vector<std::string> Entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

class CDocumentSyncTest : public testing::Test {
protected:
    void TearDown() override {
        pelmora::FileFailNthWrite(0);
        pelmora::FileFailNthSync(0);
        // The trace points to a vector local to a test. If an ASSERT leaves the test early, this
        // stops later saves from recording into a vector that is gone.
        pelmora::FileTraceEvents(nullptr);
    }
    // The path to save to in the case's shape: a new file, a file, or a file with two links.
    std::string Prepare(int nLinks) {
        const std::string path = m_dir.File("a.bin");
        if (nLinks > 0)
            WriteBytes(path, kOld);
        if (nLinks > 1)
            std::filesystem::create_hard_link(path, m_dir.File("b.bin"));
        return path;
    }
    TestBackend m_ui;
    TempDir m_dir;
};

TEST_F(CDocumentSyncTest, TheFileIsSyncedBeforeItTakesThePlaceAndTheFolderAfter) {
    struct Case {
        const char* name;
        int nLinks;
        std::vector<FileEvent> events;
    };
    // Syncing the file before the rename keeps a crash from leaving the name on content that never
    // reached the disk; syncing the folder afterwards makes the rename itself durable.
    const Case cases[] = {
        {"new file", 0, {FileEvent::SyncFile, FileEvent::Replace, FileEvent::SyncFolder}},
        {"renamed over a file",
         1,
         {FileEvent::SyncFile, FileEvent::Replace, FileEvent::SyncFolder}},
        // The new file's name is made durable before the target changes; the target is
        // synced once the copy is complete.
        {"copied in place",
         2,
         {FileEvent::SyncFile, FileEvent::SyncFolder, FileEvent::Replace, FileEvent::SyncFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Prepare(c.nLinks);
        CTestDoc doc;
        doc.m_wVersion = 2;
        doc.m_dwValue = 0xBD981217;
        std::vector<FileEvent> trace;
        pelmora::FileTraceEvents(&trace);
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
        pelmora::FileTraceEvents(nullptr);
        EXPECT_EQ(trace, c.events);
        EXPECT_EQ(ReadBytes(path), kSixBytes);
        std::filesystem::remove(path);
        // remove returns false for a missing file instead of throwing, so this also serves the
        // cases without a second link.
        std::filesystem::remove(m_dir.File("b.bin"));
    }
}

TEST_F(CDocumentSyncTest, AFailingSyncFailsTheSaveAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        int nLinks;
        // Counts syncs of files and of the folder together. For a save in place, 1 is the new
        // file, 2 the folder and 3 the target, and only the third comes after the target has
        // changed.
        int nFailSync;  // which sync of the save fails
        bool bCopyKept; // the target was already changed: the whole new content stays beside it
    };
    const Case cases[] = {
        {"new file: its sync", 0, 1, false},
        {"new file: the folder's sync", 0, 2, false},
        {"rename: the new file's sync", 1, 1, false},
        {"rename: the folder's sync after the rename", 1, 2, false},
        {"in place: the new file's sync", 2, 1, false},
        {"in place: the folder's sync", 2, 2, false},
        {"in place: the target's sync", 2, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Prepare(c.nLinks);
        const std::vector<std::string> before = Entries(m_dir);
        CTestDoc doc;
        doc.m_wVersion = 2;
        doc.m_dwValue = 0xBD981217;
        doc.SetModifiedFlag(TRUE);
        m_ui.AnswerMessageBox(IDOK, "无法保存文件“" + path + "”：硬件读写错误。",
                              MB_ICONEXCLAMATION);
        pelmora::FileFailNthSync(c.nFailSync);
        EXPECT_FALSE(doc.OnSaveDocument(path.c_str())) << "a failing sync reported as success";
        pelmora::FileFailNthSync(0);
        EXPECT_TRUE(doc.IsModified());
        std::vector<std::string> after = Entries(m_dir);
        if (c.bCopyKept) {
            // By the time the target is written, the new file has been renamed to a "copy-" name,
            // which marks it as complete content worth keeping.
            const auto copy = std::find_if(after.begin(), after.end(), [](const std::string& n) {
                return n.rfind(".a.bin.pelmora-copy-", 0) == 0;
            });
            // Stops the test here, because the iterator is dereferenced next.
            ASSERT_NE(copy, after.end());
            EXPECT_EQ(ReadBytes(m_dir.File(*copy)), kSixBytes);
            after.erase(copy);
        } else if (c.nLinks > 0) {
            // Covers the folder's sync that fails after the rename as well: by then the new file
            // had the name, so the save must have put the old one back.
            EXPECT_EQ(ReadBytes(path), kOld);
        }
        // Where the file was new, the list before was empty, so this also requires a failed folder
        // sync to take the new name away again.
        EXPECT_EQ(after, before) << "a temporary file was left behind";
        // Entries returns a finished list, so files can be removed while looping over it. The next
        // case starts with an empty folder.
        for (const std::string& name : Entries(m_dir))
            std::filesystem::remove(m_dir.File(name));
    }
}

TEST_F(CDocumentSyncTest, ASaveRemovesStaleTemporariesThatNoLiveSaveHolds) {
    const std::string path = Prepare(1);
    // The save of a.bin must remove Stale1 and copy-Stale4, whose suffixes have six characters. It
    // must leave Held22, which is locked, Other3, which belongs to b.bin, NotOurs-7, whose suffix
    // has another form, and keep.txt.
    for (const char* name :
         {".a.bin.pelmora-Stale1", ".a.bin.pelmora-Held22", ".b.bin.pelmora-Other3",
          ".a.bin.pelmora-copy-Stale4", ".a.bin.pelmora-NotOurs-7", "keep.txt"})
        WriteBytes(m_dir.File(name), kOld);
    // A live save holds its file locked.
    const int fd = ::open(m_dir.File(".a.bin.pelmora-Held22").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // An flock lock belongs to the open file description, so it blocks the save's own attempt even
    // though both run in this process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    CTestDoc doc;
    doc.m_wVersion = 2;
    doc.m_dwValue = 0xBD981217;
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    ::close(fd);
    EXPECT_EQ(Entries(m_dir),
              (std::vector<std::string>{".a.bin.pelmora-Held22", ".a.bin.pelmora-NotOurs-7",
                                        ".b.bin.pelmora-Other3", "a.bin", "keep.txt"}));
}

// The whole new content of a save cut short during its copy over the target.
TEST_F(CDocumentSyncTest, AnOpenNamesTheWholeContentOfASaveCutShortInPlace) {
    // The second link forces the save to copy over the target, the only way in which the target
    // can end up torn.
    const std::string path = Prepare(2);
    Bytes big(200000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>(i * 7 + 1);
    // Write 1 fills the new file; write 3 is the copy's second piece, so the target is torn.
    pelmora::FileFailNthWrite(3);
    // AfxTryAll hands back the exception instead of letting it out, with null for success. The
    // caller owns it and has to call Delete.
    CException* pFailure = pelmora::AfxTryAll([&] {
        // Called directly because CTestDoc writes only six bytes, which would never need a second
        // piece.
        pelmora::AfxSaveFile(path.c_str(),
                             [&](CFile& f) { f.Write(big.data(), UINT(big.size())); });
    });
    ASSERT_NE(pFailure, nullptr);
    pFailure->Delete();
    pelmora::FileFailNthWrite(0);
    std::vector<std::string> copies;
    for (const std::string& name : Entries(m_dir))
        if (name.rfind(".a.bin.pelmora-copy-", 0) == 0)
            copies.push_back(m_dir.File(name));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), big);
    EXPECT_NE(ReadBytes(path), big);
    // The result is the path of the copy that holds the content, or an empty string when there is
    // nothing to tell.
    EXPECT_STREQ(pelmora::AfxInterruptedSave(path.c_str()), copies[0].c_str());

    // The next open tells the user where the content is, then reads the file as it is.
    CTestDoc doc;
    m_ui.AnswerMessageBox(IDOK,
                          "文件“" + path + "”上次保存时被中断，可能不完整；保存的完整内容在“" +
                              copies[0] + "”。",
                          MB_ICONEXCLAMATION);
    // The notice is not a failure: the open goes on, and even the torn file has the six bytes that
    // CTestDoc reads.
    EXPECT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(m_ui.MessageBoxes().size(), 1u);

    // A copy whose content the file has (the copy was complete, its deletion was not) is
    // removed without a word; so is every copy once a later save is done.
    std::filesystem::copy_file(copies[0], path, std::filesystem::copy_options::overwrite_existing);
    // This query has a side effect: finding the copy equal to the file, it deletes the copy.
    EXPECT_STREQ(pelmora::AfxInterruptedSave(path.c_str()), "");
    EXPECT_FALSE(std::filesystem::exists(copies[0]));
    // This copy differs from the file, so comparing contents would not remove it; the completed
    // save below has to.
    WriteBytes(m_dir.File(".a.bin.pelmora-copy-Later1"), kOld);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(Entries(m_dir), (std::vector<std::string>{"a.bin", "b.bin"}));
}

// Saves killed at moments spread over their whole run, over a file with two links: after each,
// the file holds the old or the new content, or the open names the copy that holds the new.
TEST_F(CDocumentSyncTest, AKilledSaveInPlaceLeavesTheOldTheNewOrANamedCopy) {
    const std::string path = Prepare(2);
    // 4 MiB of a single value, so the save takes long enough to be hit part-way and a mixture of
    // old and new is easy to tell.
    const Bytes old(4 << 20, 0x11);
    const Bytes fresh(4 << 20, 0x22);
    WriteBytes(path, old);
    const auto save = [&] {
        pelmora::AfxSaveFile(path.c_str(),
                             [&](CFile& f) { f.Write(fresh.data(), UINT(fresh.size())); });
    };
    // Times one complete save, and the kills below are spaced by the result.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(pelmora::AfxTryAll(save), nullptr);
    const auto nTook = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    // Half the kills are spread over the whole save; the other half come during the copy over
    // the target, which starts once the new file has taken the copy's name.
    const auto copying = [&] {
        for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
            if (e.path().filename().string().rfind(".a.bin.pelmora-copy-", 0) == 0)
                return true;
        return false;
    };
    // Recorded but not checked, since how many kills land inside the copy depends on the machine's
    // timing.
    int nTorn = 0;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // The previous round may have left new or torn content, so each round starts again from
        // the old.
        WriteBytes(path, old);
        const Bytes& expectedOld = old;
        const Bytes& expectedNew = fresh;
        // The save runs in a child process so that SIGKILL ends it with no destructor or cleanup
        // run, as a real kill would.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child leaves through _exit, which skips the exit handlers and the buffered
            // output it inherited from the test program.
            CException* e = pelmora::AfxTryAll(save);
            ::_exit(e ? 1 : 0);
        }
        // Odd rounds poll for the copy's name, at most 20000 times with 20 µs sleeps, then wait i
        // * 50 µs more, from 50 to 1950. Even rounds wait (i + 1) / 18 of the measured time: 1/18
        // for i = 0, 17/18 for i = 16, and past the full length from i = 18 on, when the save may
        // have finished.
        if (i % 2) {
            for (int nWait = 0; nWait < 20000 && !copying(); ++nWait)
                ::usleep(20);
            ::usleep(useconds_t(i * 50));
        } else {
            ::usleep(useconds_t(nTook * (i + 1) / 18));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        // Until it is waited for, a finished child keeps its pid, so the kill cannot reach another
        // process. After this the child is gone and its locks are released.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A save killed before its copy began leaves the file whole and may still name the copy;
        // a named copy always holds the whole new content.
        const bool bWhole = ReadBytes(path) == expectedOld || ReadBytes(path) == expectedNew;
        nTorn += bWhole ? 0 : 1;
        const CString copy = pelmora::AfxInterruptedSave(path.c_str());
        if (copy.IsEmpty()) {
            EXPECT_TRUE(bWhole) << "a torn file and nothing to say where the content is";
            continue;
        }
        EXPECT_EQ(ReadBytes(copy.GetString()), expectedNew);
        // Removed so that the next round's query can only report what its own kill left.
        std::filesystem::remove(copy.GetString());
    }
    // What the kills left is gone after one more save.
    ASSERT_EQ(pelmora::AfxTryAll(save), nullptr);
    EXPECT_EQ(Entries(m_dir), (std::vector<std::string>{"a.bin", "b.bin"}));
    RecordProperty("torn", nTorn);
}

} // namespace

namespace {

using pelmora::test::InTempDir;
using pelmora::test::TempDir;
using pelmora::test::TestBackend;

TEST(CDocumentPathTest, ARelativeSaveInAFolderWhoseNameIsNotUtf8StaysInThatFolder) {
    // "x\351ab" reads as GBK too ("x閍b"), so re-reading it as GBK names another folder.
    TestBackend ui;
    InTempDir cwd;
    // An octal escape takes at most three digits, so \351 ends before the "a"; a hexadecimal one
    // would swallow the letters "ab" as further digits.
    const std::string folder = "x\351ab";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::filesystem::current_path(folder);
    CTestDoc doc;
    doc.m_wVersion = 2;
    doc.m_dwValue = 0xBD981217;
    doc.SetPathName("doc.bin");
    EXPECT_STREQ(doc.GetTitle(), "doc.bin");
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    // Read by its relative name while still inside the folder, so it proves where the file went.
    EXPECT_EQ(ReadBytes("doc.bin"), kSixBytes);
    std::filesystem::current_path("..");
    // A save that had re-read the folder's name would have left a second entry here.
    EXPECT_EQ(Entries(cwd.Dir()), std::vector<std::string>{folder});
}

// A POSIX ACL as the system stores it in its extended attribute: version 2, then each entry's
// tag, permissions and id.
std::string Acl(std::initializer_list<std::array<unsigned, 3>> entries) {
    std::string s;
    // Appends the lowest byte first: put(2, 4) gives 02 00 00 00.
    const auto put = [&](unsigned n, int nBytes) {
        for (int i = 0; i < nBytes; ++i)
            s += char((n >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    // Each entry takes 2 + 2 + 4 bytes, so a list of five makes 4 + 5 * 8 = 44 bytes. The string
    // contains zero bytes, so its size has to be passed along with its data.
    for (const auto& [tag, perm, id] : entries) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return s;
}
// The kernel accepts entries only in rising order of tag, and an entry for a named user needs a
// mask entry as well.
enum : unsigned { kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOther = 0x20 };
// The id of entries that name no particular user or group.
constexpr unsigned kAny = 0xFFFFFFFF;

std::string Xattr(const std::string& path, const char* name) {
    std::string value(4096, '\0');
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    // A missing attribute or a failed read gives an empty string; otherwise the length comes from
    // the system, because values may contain zero bytes.
    value.resize(n < 0 ? 0 : size_t(n));
    return value;
}

TEST(CDocumentPathTest, ASaveKeepsTheAclAndTheExtendedAttributes) {
    TestBackend ui;
    TempDir dir;
    const std::string path = dir.File("doc.bin");
    WriteBytes(path, kOld);
    ::chmod(path.c_str(), 0640);
    // Read and write for nobody by name, the group read only, the mask letting through both.
    const std::string acl = Acl({{kUserObj, 6, kAny},
                                 {kUser, 6, AsUnprivileged::kNobody},
                                 {kGroupObj, 4, kAny},
                                 {kMask, 6, kAny},
                                 {kOther, 0, kAny}});
    if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no ACLs or user attributes here: " << std::strerror(errno);
    // Taken after the ACL is set. The mask then shows in the group bits, so the mode reads 0660
    // here, not the 0640 given to chmod.
    const Identity before = IdentityOf(path);
    CTestDoc doc;
    doc.m_wVersion = 2;
    doc.m_dwValue = 0xBD981217;
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(ReadBytes(path), kSixBytes);
    // The content now sits in a new inode, which starts without the old one's ACL and attributes,
    // so the save must have copied them.
    EXPECT_NE(IdentityOf(path).ino, before.ino) << "saved by the rename";
    EXPECT_EQ(IdentityOf(path).mode, before.mode);
    EXPECT_EQ(Xattr(path, "system.posix_acl_access"), acl);
    EXPECT_EQ(Xattr(path, "user.note"), "kept");

    // A new file takes the folder's default ACL, which says nothing for others, as any new
    // file there does, whatever the umask.
    const std::string sub = dir.File("shared");
    std::filesystem::create_directory(sub);
    const std::string def = Acl({{kUserObj, 7, kAny}, {kGroupObj, 5, kAny}, {kOther, 0, kAny}});
    ASSERT_EQ(::setxattr(sub.c_str(), "system.posix_acl_default", def.data(), def.size(), 0), 0);
    const mode_t mask = ::umask(022);
    // The result is kept so that the umask is restored before the ASSERT can leave the test.
    const bool bSaved = doc.OnSaveDocument((sub + "/new.bin").c_str());
    ::umask(mask);
    ASSERT_TRUE(bSaved);
    // The default ACL limits the requested 0666 to 6 & 7, 6 & 5 and 6 & 0, which is 0640. The
    // umask of 022 alone would have given 0644.
    EXPECT_EQ(IdentityOf(sub + "/new.bin").mode, 0640u);
    // And a file saved over in that folder keeps its own mode rather than the folder's.
    const std::string plain = sub + "/plain.bin";
    // A file created here takes on the folder's default ACL, so it is removed before the mode is
    // set. 0604 gives others more than the group, which the folder's ACL would never yield.
    WriteBytes(plain, kOld);
    ::removexattr(plain.c_str(), "system.posix_acl_access");
    ::chmod(plain.c_str(), 0604);
    ASSERT_TRUE(doc.OnSaveDocument(plain.c_str()));
    EXPECT_EQ(IdentityOf(plain).mode, 0604u);
    // Empty means no ACL: the replacement file was also created in this folder, and the save must
    // not leave it with the inherited one.
    EXPECT_EQ(Xattr(plain, "system.posix_acl_access"), "");
}

} // namespace
