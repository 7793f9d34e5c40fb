/*
 * Drives CFile and CStdioFile against real files in a temporary directory and compares return
 * values, raised exceptions and the bytes left on disk. Several tests run one body for both
 * classes through a CFile reference, so the two must agree on causes, errno values and file names.
 * Write and sync failures come from hooks armed through free functions; that state outlives a file
 * object, so the fixture resets it after each test. Tests of refused opens compare the number of
 * open descriptors before and after. The line tests feed one table of cases to ReadString and to
 * ReadLineInPlace, so both ways of reading are held to the same lines.
 */
#include "platform/File.h"

#include "Support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using pelmora::test::ReadBytes;
using pelmora::test::TempDir;
using pelmora::test::WriteText;

std::vector<unsigned char> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// The directory iterator holds a descriptor of its own while it counts, so the result is one too
// high. Both counts of a comparison carry the same extra one, so only their equality means
// anything.
int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// The exception that f raises, or nothing.
template <class F> std::optional<CFileException> FileExceptionOf(F f) {
    // Exceptions are thrown as pointers and end with Delete, so the fields are copied into a value
    // first. An exception of another type is not caught here and reaches the test framework.
    try {
        f();
    } catch (CFileException* e) {
        CFileException copy(e->m_cause, e->m_lOsError, e->m_strFileName);
        e->Delete();
        return copy;
    }
    return std::nullopt;
}

class CFileTest : public testing::Test {
protected:
    // gtest runs this even when an ASSERT has left the test early. Without it an armed failure
    // would hit a write or sync of the next test, and the trace would still point to a vector that
    // has gone out of scope.
    void TearDown() override {
        pelmora::FileFailNthWrite(0);
        pelmora::FileFailNthSync(0);
        pelmora::FileTraceEvents(nullptr);
    }
    TempDir m_dir;
};

TEST_F(CFileTest, OpenFailuresNameTheCause) {
    const std::string missing = m_dir.File("missing.fig");
    const std::string dir = m_dir.Path().string();
    const std::string plain = m_dir.File("plain");
    WriteText(plain, "x");
    struct Case {
        const char* name;
        std::string path;
        UINT nFlags;
        int cause;
        int nErrno;
    };
    // The system's open accepts a directory for reading, so EISDIR in that case cannot come from a
    // plain open and needs a further step in the class. For writing, the system itself answers
    // EISDIR.
    const Case cases[] = {
        {"missing file", missing, CFile::modeRead, CFileException::fileNotFound, ENOENT},
        {"missing directory on create", m_dir.File("none/x.fig"),
         CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound, ENOENT},
        {"directory for reading", dir, CFile::modeRead, CFileException::accessDenied, EISDIR},
        {"directory for writing", dir, CFile::modeWrite, CFileException::accessDenied, EISDIR},
        {"file used as a directory", plain + "/x", CFile::modeRead, CFileException::badPath,
         ENOTDIR},
        {"empty name", "", CFile::modeRead, CFileException::fileNotFound, ENOENT},
    };
    // Counted after the plain file is written and before the first open, so that only the opens in
    // the loop can change the number.
    const int nBefore = OpenDescriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool bStdio : {false, true}) {
            SCOPED_TRACE(bStdio ? "CStdioFile" : "CFile");
            CFile file;
            CStdioFile text;
            // The conditional yields an lvalue of the base class, so f refers to the text or file
            // object itself and no sliced copy is made.
            CFile& f = bStdio ? text : file;
            CFileException fe;
            EXPECT_FALSE(f.Open(c.path.c_str(), c.nFlags, &fe));
            EXPECT_FALSE(f.IsOpen());
            EXPECT_EQ(fe.m_cause, c.cause);
            EXPECT_EQ(fe.m_lOsError, c.nErrno);
            EXPECT_STREQ(fe.m_strFileName, c.path.c_str());
            EXPECT_FALSE(fe.GetErrorMessage().IsEmpty());
            // Without an exception object to fill, the result alone tells.
            EXPECT_FALSE(f.Open(c.path.c_str(), c.nFlags));
        }
        // The constructor has no result to return, so it must raise what Open reports through its
        // return value and fe, with the same cause and errno.
        auto e = FileExceptionOf([&] { CFile f(c.path.c_str(), c.nFlags); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->m_cause, c.cause);
        EXPECT_EQ(e->m_lOsError, c.nErrno);
    }
    EXPECT_EQ(OpenDescriptors(), nBefore) << "a refused open left a descriptor open";
    // This path was opened with modeRead only, which must not create the file.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(CFileTest, ErrorMessagesSayWhatWentWrong) {
    struct Case {
        const char* name;
        int cause;
        LONG nErrno;
        const char* expected; // UTF-8
    };
    // The message depends on the errno as well as on the cause: accessDenied appears three times,
    // and EISDIR, EACCES and ENODEV each give a different text.
    const Case cases[] = {
        {"not found", CFileException::fileNotFound, ENOENT, "找不到该文件。"},
        {"directory", CFileException::accessDenied, EISDIR, "这是一个目录，不是文件。"},
        {"denied", CFileException::accessDenied, EACCES, "拒绝访问。"},
        {"not a regular file", CFileException::accessDenied, ENODEV, "这不是普通文件。"},
        {"disk full", CFileException::diskFull, ENOSPC, "磁盘已满。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileException e(c.cause, c.nErrno, "a.fig");
        EXPECT_EQ(pelmora::AfxToUtf8(e.GetErrorMessage()), c.expected);
        // A short buffer gets a cut-off, terminated message.
        char buf[5];
        // Starts at a value other than 0, so the 0 expected below shows that the call stored it.
        UINT nHelp = 99;
        // Five bytes hold four bytes of message and the NUL. Cutting the message short still
        // counts as success.
        EXPECT_TRUE(e.GetErrorMessage(buf, sizeof buf, &nHelp));
        EXPECT_EQ(std::strlen(buf), 4u);
        EXPECT_EQ(nHelp, 0u);
    }
    EXPECT_EQ(CFileException::OsErrorToException(ENOENT), CFileException::fileNotFound);
    EXPECT_EQ(CFileException::OsErrorToException(EISDIR), CFileException::accessDenied);
    EXPECT_EQ(CFileException::OsErrorToException(ENOSPC), CFileException::diskFull);
    // EXDEV has no cause of its own and falls to generic.
    EXPECT_EQ(CFileException::OsErrorToException(EXDEV), CFileException::generic);
}

TEST_F(CFileTest, WritesReadsAndSeeks) {
    const std::string path = m_dir.File("data.bin");
    {
        CFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        f.Write("0123456789", 10);
        EXPECT_EQ(f.GetPosition(), 10u);
        EXPECT_EQ(f.GetLength(), 10u);
        EXPECT_STREQ(f.GetFilePath(), path.c_str());
        f.Close();
        EXPECT_FALSE(f.IsOpen());
    }
    EXPECT_EQ(ReadBytes(path), Bytes("0123456789"));

    CFile f(path.c_str(), CFile::modeReadWrite);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    // Two bytes back from the end of a 10-byte file is offset 8, and Seek returns the new offset
    // counted from the start.
    EXPECT_EQ(f.Seek(-2, CFile::end), 8);
    // The call asks for 16 bytes where only 2 are left. The read after it starts at the end and
    // returns 0 without raising an exception.
    EXPECT_EQ(f.Read(buf, sizeof buf), 2u) << "fewer bytes only at the end";
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    // Writing "ab" at 3 replaces bytes 3 and 4 and leaves the position at 5. One further is 6,
    // where "Z" replaces the "6", which gives 012ab5Z789 with the length still 10.
    EXPECT_EQ(f.Seek(3, CFile::begin), 3);
    f.Write("ab", 2);
    EXPECT_EQ(f.Seek(1, CFile::current), 6);
    f.Write("Z", 1);
    f.Flush();
    f.Close();
    EXPECT_EQ(ReadBytes(path), Bytes("012ab5Z789"));

    // Without modeNoTruncate, creating empties the file; with it, the bytes stay.
    { CFile keep(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite); }
    // The file object lives only inside its braces, so its destructor has run before the bytes are
    // read back.
    EXPECT_EQ(ReadBytes(path).size(), 10u);
    { CFile trunc(path.c_str(), CFile::modeCreate | CFile::modeWrite); }
    EXPECT_TRUE(ReadBytes(path).empty());
}

TEST_F(CFileTest, MisuseRaisesFileExceptions) {
    const std::string path = m_dir.File("data.bin");
    WriteText(path, "abc");
    CFile reader(path.c_str(), CFile::modeRead);
    // Only the fact that an exception comes is checked here; its cause is left open.
    EXPECT_TRUE(FileExceptionOf([&] { reader.Write("x", 1); }).has_value());
    // A target before the start of the file is refused as badSeek, and the exception carries the
    // name the file was opened with.
    auto e = FileExceptionOf([&] { reader.Seek(-10, CFile::begin); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
    EXPECT_STREQ(e->m_strFileName, path.c_str());

    // Remove and Rename are static and work without an open file, so a missing source is reported
    // by an exception.
    e = FileExceptionOf([&] { CFile::Remove(m_dir.File("missing").c_str()); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    e = FileExceptionOf(
        [&] { CFile::Rename(m_dir.File("missing").c_str(), m_dir.File("other").c_str()); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
}

TEST_F(CFileTest, RenameAndRemove) {
    const std::string a = m_dir.File("a");
    const std::string b = m_dir.File("b");
    WriteText(a, "new");
    WriteText(b, "old");
    // The target exists already: Rename replaces it, and "old" is gone without a Remove first.
    CFile::Rename(a.c_str(), b.c_str());
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(ReadBytes(b), Bytes("new"));
    CFile::Remove(b.c_str());
    EXPECT_FALSE(std::filesystem::exists(b));
}

TEST_F(CFileTest, GbkNamesAreUtf8OnDisk) {
    // "电压.fig" in GBK, as the library holds names.
    const std::string gbk = (m_dir.Path() / "").string() + "\xB5\xE7\xD1\xB9.fig";
    {
        CFile f(gbk.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("x", 1);
    }
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path() / "电压.fig"));
    CFile f;
    EXPECT_TRUE(f.Open(gbk.c_str(), CFile::modeRead));
    // The length of 1 shows that the second open reached the file written above and not an empty
    // new one.
    EXPECT_EQ(f.GetLength(), 1u);
}

TEST_F(CFileTest, InjectedWriteFailureIsDiskFullOnce) {
    const std::string path = m_dir.File("data.bin");
    for (bool bStdio : {false, true}) {
        SCOPED_TRACE(bStdio ? "CStdioFile" : "CFile");
        CFile file;
        CStdioFile text;
        CFile& f = bStdio ? text : file;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        // The count starts at this call: "a" is the first write and succeeds, "b" is the second
        // and fails, "c" succeeds again. The failure must come from the Write itself, for
        // CStdioFile too, not later from Close. The file then holds "ac", so the failed write
        // leaves neither a byte nor a gap.
        pelmora::FileFailNthWrite(2);
        f.Write("a", 1);
        auto e = FileExceptionOf([&] { f.Write("b", 1); });
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        EXPECT_EQ(e->m_lOsError, ENOSPC);
        EXPECT_STREQ(e->m_strFileName, path.c_str());
        // Only that one write fails.
        f.Write("c", 1);
        f.Close();
        EXPECT_EQ(ReadBytes(path), Bytes("ac"));
    }
    // 0 turns the injection off.
    pelmora::FileFailNthWrite(1);
    // The line above has armed the very next write. If 0 did not disarm it, writing "d" below
    // would raise.
    pelmora::FileFailNthWrite(0);
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_FALSE(FileExceptionOf([&] { f.Write("d", 1); }).has_value());
}

TEST_F(CFileTest, FlushSyncsAndAFailingSyncIsRaised) {
    const std::string path = m_dir.File("data.bin");
    for (bool bStdio : {false, true}) {
        SCOPED_TRACE(bStdio ? "CStdioFile" : "CFile");
        CFile file;
        CStdioFile text;
        CFile& f = bStdio ? text : file;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        f.Write("abc", 3);
        std::vector<pelmora::FileEvent> trace;
        // Tracing starts after the Write, so the one event expected comes from Flush alone.
        pelmora::FileTraceEvents(&trace);
        f.Flush();
        EXPECT_EQ(trace, std::vector<pelmora::FileEvent>{pelmora::FileEvent::SyncFile});
        pelmora::FileFailNthSync(1);
        // Nothing was written since the last Flush, so this also shows that Flush syncs when it
        // has no new bytes to hand on.
        auto e = FileExceptionOf([&] { f.Flush(); });
        ASSERT_TRUE(e.has_value()) << "a failing sync went unreported";
        EXPECT_EQ(e->m_cause, CFileException::hardIO);
        EXPECT_EQ(e->m_lOsError, EIO);
        EXPECT_STREQ(e->m_strFileName, path.c_str());
        // The vector belongs to this round of the loop, so the trace must be detached before it is
        // destroyed.
        pelmora::FileTraceEvents(nullptr);
    }
}

TEST_F(CFileTest, ReadSystemFileReadsWithinItsBound) {
    const std::string path = m_dir.File("data.bin");
    WriteText(path, "0123456789");
    struct Case {
        const char* name;
        size_t nMax;
        int nErr;
    };
    for (const Case& c : {Case{"larger bound", 100, 0}, Case{"exact bound", 10, 0},
                          Case{"one byte over", 9, EFBIG}, Case{"empty bound", 0, EFBIG}}) {
        SCOPED_TRACE(c.name);
        // The old content shows that the output is replaced on success and emptied on failure.
        // With a bound of 9 for 10 bytes the result is EFBIG and an empty string, not the first 9
        // bytes.
        std::string bytes = "stale";
        EXPECT_EQ(pelmora::AfxReadSystemFile(path, c.nMax, bytes), c.nErr);
        EXPECT_EQ(bytes, c.nErr ? "" : "0123456789");
    }
    std::string bytes;
    // AfxReadSystemFile returns the errno value where CFile would raise an exception, with 0 for
    // success.
    EXPECT_EQ(pelmora::AfxReadSystemFile(m_dir.File("missing"), 100, bytes), ENOENT);
    // The system's name as it stands: bytes that would read as GBK are not converted.
    const std::string utf8 = m_dir.File("电压.txt");
    WriteText(utf8, "kv");
    EXPECT_EQ(pelmora::AfxReadSystemFile(utf8, 100, bytes), 0);
    EXPECT_EQ(bytes, "kv");
}

// Files that must not open: each is refused at once, for reading and for writing, by both
// file classes, with a cause that says what it is; none blocks, spins or leaves a descriptor.
class CFileRefuses : public testing::TestWithParam<pelmora::test::HostileCase> {};

TEST_P(CFileRefuses, WhatIsNotARegularFileOrCannotBeRead) {
    const pelmora::test::HostileCase& c = GetParam();
    TempDir dir;
    const std::string path = pelmora::test::MakeHostile(c.kind, dir);
    // Declared after the file is made and alive to the end of the test, so the opens below run
    // while it exists. Root passes permission checks, so a refusal that rests on permission bits
    // would not happen for it. Being declared after dir, it is destroyed before dir.
    pelmora::test::AsUnprivileged user;
    const int nBefore = OpenDescriptors();
    for (UINT nMode : {UINT(CFile::modeRead), UINT(CFile::modeWrite), UINT(CFile::modeReadWrite)}) {
        for (bool bStdio : {false, true}) {
            SCOPED_TRACE(std::string(bStdio ? "CStdioFile" : "CFile") + " mode " +
                         std::to_string(nMode));
            CFile file;
            CStdioFile text;
            CFile& f = bStdio ? text : file;
            CFileException fe;
            EXPECT_FALSE(f.Open(path.c_str(), nMode | CFile::typeText, &fe));
            EXPECT_FALSE(f.IsOpen());
            // The expected cause is derived from the case's errno, so the table needs only the
            // errno and the text. The field c.cause is that text, in UTF-8, and not a
            // CFileException cause.
            EXPECT_EQ(fe.m_cause, CFileException::OsErrorToException(c.nErrno));
            EXPECT_EQ(fe.m_lOsError, c.nErrno);
            EXPECT_EQ(pelmora::AfxToUtf8(fe.GetErrorMessage()), c.cause);
        }
    }
    std::string bytes;
    // The bound of 1 MiB keeps EFBIG for a small file out of the way, so the errno must be the one
    // that the opens gave.
    EXPECT_EQ(pelmora::AfxReadSystemFile(path, 1 << 20, bytes), c.nErrno) << "the tools' reader";
    EXPECT_EQ(OpenDescriptors(), nBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, CFileRefuses, testing::ValuesIn(pelmora::test::HostileCases()),
                         pelmora::test::HostileCaseName);

TEST_F(CFileTest, AnOpenFileIsBlockingAgain) {
    // The open itself does not block; the descriptor it leaves does, as callers expect.
    struct Peek : CFile {
        // Being a member of a derived class gives access to m_hFile. If fcntl fails it returns -1,
        // which has the O_NONBLOCK bit set, so the check below fails as well.
        int Flags() const { return ::fcntl(m_hFile, F_GETFL); }
    };
    const std::string path = m_dir.File("plain");
    WriteText(path, "abc");
    Peek f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeReadWrite));
    EXPECT_EQ(f.Flags() & O_NONBLOCK, 0);
    // The access mode is a value under a mask and not a set of single bits, since O_RDONLY is 0,
    // so it is masked before comparing.
    EXPECT_EQ(f.Flags() & O_ACCMODE, O_RDWR);
}

// Text-mode line reading into a caller's buffer: what each call returns.
struct LineCase {
    // Used as part of the gtest test name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string content;
    // Size of the caller's buffer with its NUL, so one read gives at most nMax - 1 bytes. It must
    // be at least 1.
    UINT nMax;
    bool bBinary;
    std::vector<std::string> reads; // bytes of each read, until the one that returns nullptr
};

// gtest finds this through argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failing case would be shown as raw object bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// The case's content in a file of the folder, open for reading in the case's mode.
void OpenCase(const LineCase& c, const TempDir& dir, CStdioFile& f) {
    // A failing ASSERT leaves only this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    const std::string path = dir.File("lines.txt");
    WriteText(path, c.content);
    ASSERT_TRUE(
        f.Open(path.c_str(), CFile::modeRead | (c.bBinary ? CFile::typeBinary : CFile::typeText)));
}

// ReadString gives the expected line in the buffer, with its NUL.
void ExpectReadStringGives(CStdioFile& f, std::vector<char>& buf, UINT nMax,
                           const std::string& expected) {
    ASSERT_EQ(f.ReadString(buf.data(), nMax), buf.data());
    // Checked before the buffer is compared, so that a wrong table entry cannot make the lines
    // below read past the buffer. The length comes from the expected line and not from strlen,
    // because a line may contain NUL bytes.
    ASSERT_LE(expected.size(), nMax - 1u);
    EXPECT_EQ(std::string(buf.data(), expected.size()), expected);
    EXPECT_EQ(buf[expected.size()], '\0');
}

class CStdioFileReadString : public testing::TestWithParam<LineCase> {};

TEST_P(CStdioFileReadString, ReadsLinesIntoABuffer) {
    const LineCase& c = GetParam();
    TempDir dir;
    CStdioFile f;
    ASSERT_NO_FATAL_FAILURE(OpenCase(c, dir, f));
    // The filler makes a missing NUL visible on the first read, where untouched zero bytes would
    // pass for one.
    std::vector<char> buf(c.nMax + 8, '#');
    for (size_t i = 0; i < c.reads.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(ExpectReadStringGives(f, buf, c.nMax, c.reads[i]));
    }
    // Asked twice, because the end must hold on repeated calls. With a one-byte buffer the
    // expected list is empty and this is the first read, which gives nullptr although the file has
    // a line.
    EXPECT_EQ(f.ReadString(buf.data(), c.nMax), nullptr);
    EXPECT_EQ(f.ReadString(buf.data(), c.nMax), nullptr);
}

// Two suites run these cases, so a new one must hold for ReadString and for ReadLineInPlace.
// Strings with NUL bytes need the constructor that takes a length, since a plain literal would end
// at the first NUL.
std::vector<LineCase> LineCases() {
    // The limit counts bytes after text mode has turned CR LF into LF. With nMax 255, 253 letters
    // and CR LF become 254 bytes plus the NUL and fit in one read. With 254 letters the line feed
    // no longer fits and comes alone as the next read. With nMax 3, "abcde\n" comes as "ab", "cd"
    // and "e\n".
    return {
        LineCase{"LinesKeepTheirLineFeed", "abc\ndef\n", 255, false, {"abc\n", "def\n"}},
        LineCase{"CrLfBecomesLf", "abc\r\ndef\r\n", 255, false, {"abc\n", "def\n"}},
        LineCase{"LoneCrIsKept", "a\rb\nc\r", 255, false, {"a\rb\n", "c\r"}},
        LineCase{"CrBeforeCrLf", "a\r\r\n", 255, false, {"a\r\n"}},
        LineCase{"EmptyLines", "\n\r\n\n", 255, false, {"\n", "\n", "\n"}},
        LineCase{"LastLineWithoutLineFeed", "abc\ndef", 255, false, {"abc\n", "def"}},
        LineCase{"EmptyFile", "", 255, false, {}},
        LineCase{"NulBytesPassThrough",
                 std::string("a\0b\n\0\n", 6),
                 255,
                 false,
                 {std::string("a\0b\n", 4), std::string("\0\n", 2)}},
        LineCase{"GbkBytesPassThrough", "\xB5\xE7\xD1\xB9\r\n", 255, false, {"\xB5\xE7\xD1\xB9\n"}},
        LineCase{"LongLineIsCutAt254",
                 std::string(300, 'x') + "\n",
                 255,
                 false,
                 {std::string(254, 'x'), std::string(46, 'x') + "\n"}},
        LineCase{"LineOf254LeavesItsLineFeed",
                 std::string(254, 'y') + "\nz",
                 255,
                 false,
                 {std::string(254, 'y'), "\n", "z"}},
        // The line in the stream's buffer already, as every line after the first is.
        LineCase{"LineOf254AfterAnother",
                 "a\n" + std::string(254, 'y') + "\nz",
                 255,
                 false,
                 {"a\n", std::string(254, 'y'), "\n", "z"}},
        LineCase{"CrLfAtTheLastPlace",
                 std::string(253, 'y') + "\r\nz",
                 255,
                 false,
                 {std::string(253, 'y') + "\n", "z"}},
        LineCase{"SmallBuffer", "abcde\n", 3, false, {"ab", "cd", "e\n"}},
        LineCase{"OneByteBufferReadsNothing", "abc\n", 1, false, {}},
        // Lines are taken out of the stream in pieces; nothing may change where one ends.
        LineCase{"CrLfAcrossPieces",
                 std::string(62, 'x') + "\r\nz",
                 255,
                 false,
                 {std::string(62, 'x') + "\n", "z"}},
        LineCase{"NulInALaterPiece",
                 std::string(100, 'a') + std::string("\0b\n", 3),
                 255,
                 false,
                 {std::string(100, 'a') + std::string("\0b\n", 3)}},
        LineCase{"LongLineInManyPieces",
                 std::string(2500, 'q') + "\r\n",
                 3000,
                 false,
                 {std::string(2500, 'q') + "\n"}},
        LineCase{"CrAtTheLimitThenLf",
                 std::string(254, 'w') + "\r\n",
                 256,
                 false,
                 {std::string(254, 'w') + "\n"}},
        LineCase{"BinaryKeepsCrLf", "abc\r\ndef\r", 255, true, {"abc\r\n", "def\r"}}};
}

std::string LineCaseName(const testing::TestParamInfo<LineCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CStdioFileReadString, testing::ValuesIn(LineCases()), LineCaseName);

// A line left in the stream's buffer, or read with ReadString where it cannot be: the same
// lines as ReadString alone reads, but for the carriage return before a line feed that text
// mode drops, and the same end.
class CStdioFileReadLineInPlace : public testing::TestWithParam<LineCase> {};

TEST_P(CStdioFileReadLineInPlace, GivesWhatReadStringGives) {
    const LineCase& c = GetParam();
    TempDir dir;
    CStdioFile f;
    ASSERT_NO_FATAL_FAILURE(OpenCase(c, dir, f));
    std::vector<char> buf(c.nMax + 8, '#');
    for (size_t i = 0; i < c.reads.size(); ++i) {
        SCOPED_TRACE(i);
        UINT nLength = 0;
        // A null result does not mean the end: the line may only be impossible to leave in place.
        // In that case the call must not have consumed anything, because the ReadString below is
        // expected to give this same line.
        if (const char* p = f.ReadLineInPlace(c.nMax, nLength)) {
            // The pointer leads into the stream's buffer, so the bytes are copied out before the
            // next read, using the length and not a NUL.
            std::string line(p, nLength);
            // A line is given in place only with its line feed. A piece cut by nMax, or a last
            // line without one, has to come through ReadString.
            ASSERT_EQ(line.back(), '\n');
            // In text mode the bytes in place still have their carriage return: "abc\r\n" has
            // length 5 and the CR at index 3, and erasing it gives the "abc\n" of the table. The
            // length test keeps the index from wrapping for a lone "\n".
            if (!c.bBinary && nLength > 1 && line[nLength - 2] == '\r')
                line.erase(nLength - 2, 1);
            EXPECT_EQ(line, c.reads[i]);
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectReadStringGives(f, buf, c.nMax, c.reads[i]));
    }
    UINT nLength = 0;
    // At the end of the file both calls give nullptr, and it is the one from ReadString that tells
    // the end.
    EXPECT_EQ(f.ReadLineInPlace(c.nMax, nLength), nullptr);
    EXPECT_EQ(f.ReadString(buf.data(), c.nMax), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CStdioFileReadLineInPlace, testing::ValuesIn(LineCases()),
                         LineCaseName);

// Over a file many buffers long, nearly every line is left in place, and the lines read
// either way are the file's lines in order.
TEST_F(CFileTest, ReadLineInPlaceLeavesMostLinesInTheBuffer) {
    std::string content;
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i) {
        std::string line = "LINE ";
        line += std::to_string(i);
        line += ' ';
        // The changing length moves the line ends to different places in the stream's buffer. The
        // longest line is 48 bytes, well under the 256 of buf, so the limit never cuts one.
        line.append(size_t(i % 37), 'z');
        line += '\n';
        lines.push_back(line);
        content += lines.back();
    }
    const std::string path = m_dir.File("many.txt");
    WriteText(path, content);
    CStdioFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    char buf[256];
    int nInPlace = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        UINT nLength = 0;
        const char* p = f.ReadLineInPlace(sizeof buf, nLength);
        if (p) {
            ++nInPlace;
        } else {
            ASSERT_EQ(f.ReadString(buf, sizeof buf), buf) << i;
            p = buf;
            // strlen is enough here, as these lines contain no NUL.
            nLength = UINT(std::strlen(buf));
        }
        ASSERT_EQ(std::string(p, nLength), lines[i]) << i;
    }
    UINT nLength = 0;
    EXPECT_EQ(f.ReadLineInPlace(sizeof buf, nLength), nullptr);
    EXPECT_EQ(f.ReadString(buf, sizeof buf), nullptr);
    // More than 19800 of the 20000 lines must come in place, which leaves at most 199 for
    // ReadString. A reader that fell back for each line would still pass the comparisons above, so
    // only this count catches it.
    EXPECT_GT(nInPlace, int(lines.size()) * 99 / 100);
}

TEST_F(CFileTest, AReadErrorIsRaisedAgainByTheNextRead) {
    // A real read error on a regular file: /proc/self/mem fails with EIO where nothing is
    // mapped. The page after the unmapped one holds a line that a read must not reach once
    // the stream has failed.
    constexpr uintptr_t kAt = 0x20000000;
    const long nPage = ::sysconf(_SC_PAGESIZE);
    // Two pages are mapped at a fixed address, and the first is given back to make a hole in front
    // of a readable page. MAP_FIXED_NOREPLACE keeps an existing mapping from being overwritten; a
    // kernel that does not know the flag may choose another address, so the result is compared
    // with kAt and not only with MAP_FAILED.
    void* p = ::mmap(reinterpret_cast<void*>(kAt), size_t(nPage) * 2, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p != reinterpret_cast<void*>(kAt)) {
        if (p != MAP_FAILED)
            ::munmap(p, size_t(nPage) * 2);
        GTEST_SKIP() << "the address is taken here";
    }
    ::munmap(p, size_t(nPage));
    char* pLine = static_cast<char*>(p) + nPage;
    std::memcpy(pLine, "line\n", 5);
    CStdioFile f;
    if (!f.Open("/proc/self/mem", CFile::modeRead | CFile::typeText)) {
        ::munmap(pLine, size_t(nPage));
        GTEST_SKIP() << "no /proc/self/mem";
    }
    char buf[64];
    // An offset in /proc/self/mem is a memory address, so this places the stream on the hole. The
    // address was chosen to fit a LONG.
    f.Seek(LONG(kAt), CFile::begin);
    EXPECT_TRUE(FileExceptionOf([&] { f.ReadString(buf, sizeof buf); }).has_value());
    // This page is mapped and holds "line\n", so a stream that forgot its error at the Seek would
    // read it. The second read must raise all the same.
    f.Seek(LONG(kAt + uintptr_t(nPage)), CFile::begin);
    auto e = FileExceptionOf([&] { f.ReadString(buf, sizeof buf); });
    EXPECT_TRUE(e.has_value()) << "the failed stream read on";
    f.Abort();
    ::munmap(pLine, size_t(nPage));
}

TEST_F(CFileTest, ReadStringIntoCStringDropsTheLineEnd) {
    const std::string path = m_dir.File("lines.txt");
    // The length is given because of the NUL inside. Both the NUL and the lone CR belong to the
    // line and must survive; only the line end is dropped.
    const std::string withNul("thr\0ee\rx", 8);
    WriteText(path, "one\r\ntwo\n\n" + withNul + "\r\n\xB5\xE7 last");
    CStdioFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    std::vector<std::string> lines;
    CString s("stale");
    // The empty line between "two" and the next one gives TRUE with an empty string, so the result
    // and not the string tells the end. The last line counts although it has no line feed.
    while (f.ReadString(s))
        lines.push_back(s.Str());
    // The failing call at the end empties the string, which held the last line before.
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", withNul, "\xB5\xE7 last"}));
}

TEST_F(CFileTest, WriteStringWritesTheBytesAsGiven) {
    const std::string path = m_dir.File("out.txt");
    CStdioFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    // Text mode changes nothing on writing: a lone LF gets no CR, and an existing CR LF stays as
    // it is. The empty string and the null pointer further down write nothing and raise nothing.
    f.WriteString("a\n");
    f.WriteString("\xB5\xE7\r\n");
    f.WriteString("");
    f.WriteString(nullptr);
    f.Close();
    EXPECT_EQ(ReadBytes(path), Bytes("a\n\xB5\xE7\r\n"));
}

TEST_F(CFileTest, StdioFileFlushSeekAndPositionSeeTheBufferedData) {
    const std::string path = m_dir.File("out.txt");
    CStdioFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeText));
    f.WriteString("line 1\nline 2\n");
    // Two lines of 7 bytes make 14. Position and length must count them before the Flush, when
    // they may still be only in the stream's buffer.
    EXPECT_EQ(f.GetPosition(), 14u);
    EXPECT_EQ(f.GetLength(), 14u);
    f.Flush();
    EXPECT_EQ(ReadBytes(path), Bytes("line 1\nline 2\n"));

    // Back to the start and read the lines again.
    EXPECT_EQ(f.Seek(0, CFile::begin), 0);
    CString s;
    ASSERT_TRUE(f.ReadString(s));
    EXPECT_STREQ(s, "line 1");
    EXPECT_EQ(f.GetPosition(), 7u);
    EXPECT_EQ(f.Seek(-7, CFile::end), 7);
    ASSERT_TRUE(f.ReadString(s));
    EXPECT_STREQ(s, "line 2");
    EXPECT_FALSE(f.ReadString(s));
    // The stream stands at 14 after the last line, so the target would be -86, before the start of
    // the file.
    auto e = FileExceptionOf([&] { f.Seek(-100, CFile::current); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
}

} // namespace
