#include "platform/Document.h"

#include "platform/Archive.h"
#include "platform/File.h"

#include "Support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <sys/stat.h>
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
    int m_nDeleteContents = 0;
    bool m_bFailWhileStoring = false;

    void Serialize(CArchive& ar) override {
        EXPECT_EQ(ar.m_pDocument, this);
        if (ar.IsStoring()) {
            ar << m_wVersion;
            if (m_bFailWhileStoring)
                throw std::bad_alloc();
            ar << m_dwValue;
        } else {
            ar >> m_wVersion >> m_dwValue;
        }
    }
    void DeleteContents() override {
        ++m_nDeleteContents;
        m_wVersion = 0;
        m_dwValue = 0;
    }
};

const Bytes kSixBytes = {0x02, 0x00, 0x17, 0x12, 0x98, 0xBD};

size_t FilesIn(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

class CDocumentTest : public testing::Test {
protected:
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
        for (BOOL bModified : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << c.name << ", modified " << bModified);
            m_ui.Clear();
            CTestDoc doc;
            doc.m_wVersion = 7;
            doc.m_dwValue = 8;
            doc.SetModifiedFlag(bModified);
            const std::string text = "无法打开文件“" + c.path + "”：" + c.cause;
            m_ui.AnswerMessageBox(IDOK, text, MB_ICONEXCLAMATION);
            EXPECT_FALSE(doc.OnOpenDocument(c.path.c_str()));
            ASSERT_EQ(m_ui.MessageBoxes().size(), 1u);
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
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0666 & ~mask));
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    doc.m_dwValue = 1;
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(ReadBytes(path), (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    EXPECT_TRUE(m_ui.MessageBoxes().empty());
}

TEST_F(CDocumentTest, FailedSaveLeavesThePreviousFileWhole) {
    const std::string path = m_dir.File("doc.bin");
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
        EXPECT_EQ(FilesIn(m_dir.Path()), 1u) << "only the folder";
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

TEST_F(CDocumentTest, SaveThenOpenRoundTrips) {
    InTempDir cwd;
    CTestDoc doc;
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
    EXPECT_EQ(pelmora::AfxToUtf8(doc.GetPathName()), here + "/电压.bin");
    EXPECT_STREQ(doc.GetTitle(), "\xB5\xE7\xD1\xB9.bin");
    // The path names the file that a save creates.
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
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
