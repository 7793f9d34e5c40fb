/*
 * Exercises CArchive over real files in a temporary directory, checking the stored bytes, the
 * loaded values and the exceptions raised on failure. Storing tests write through an archive, end
 * it, and then read the file back as plain bytes; loading tests start from bytes written by hand.
 * The archive buffers its data, so the order of ending matters: the archive is closed or destroyed
 * while its CFile is still open, and the file is closed before its bytes are examined. Small and
 * uneven buffer sizes make values cross buffer boundaries.
 */
#include "platform/Archive.h"

#include "platform/File.h"

#include "Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using pelmora::test::ReadBytes;
using pelmora::test::TempDir;
using pelmora::test::WriteBytes;

// The cause of the CArchiveException that f raises, or nothing.
template <class F> std::optional<int> ArchiveCauseOf(F f, CString* pName = nullptr) {
    // Catches just CArchiveException, so a CFileException or another error passes through and
    // fails the calling test. The result is empty when f raises nothing, which does not compare
    // equal to a cause.
    try {
        f();
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        if (pName)
            *pName = e->m_strFileName;
        // The exception is thrown by pointer and is released with Delete, so the cause and the
        // file name are copied out first.
        e->Delete();
        return cause;
    }
    return std::nullopt;
}

// GoogleTest builds a new fixture for each test, but the cases looped over inside one test share
// the same path. Opening with modeCreate empties the file, so no bytes of the previous case
// remain.
class CArchiveTest : public testing::Test {
protected:
    std::string Path() const { return m_dir.File("data.bin"); }
    TempDir m_dir;
};

TEST_F(CArchiveTest, StoresLittleEndianBytes) {
    struct Case {
        const char* name;
        void (*store)(CArchive&);
        // Lowest byte first: DWORD 0xBD981217 becomes 17 12 98 BD, and 110.0f, whose bits are
        // 0x42DC0000, becomes 00 00 DC 42. The sequence case takes 1 + 2 + 4 + 4 = 11 bytes, with
        // no padding between values.
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"BYTE", [](CArchive& ar) { ar << BYTE(0xA5); }, {0xA5}},
        {"WORD", [](CArchive& ar) { ar << WORD(0x1234); }, {0x34, 0x12}},
        {"short", [](CArchive& ar) { ar << short(-2); }, {0xFE, 0xFF}},
        {"DWORD", [](CArchive& ar) { ar << DWORD(0xBD981217); }, {0x17, 0x12, 0x98, 0xBD}},
        {"LONG", [](CArchive& ar) { ar << LONG(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"float 110", [](CArchive& ar) { ar << 110.0f; }, {0x00, 0x00, 0xDC, 0x42}},
        {"float 0.38", [](CArchive& ar) { ar << 0.38f; }, {0x5C, 0x8F, 0xC2, 0x3E}},
        {"double 1", [](CArchive& ar) { ar << 1.0; }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"sequence",
         [](CArchive& ar) { ar << BYTE(1) << WORD(2) << DWORD(3) << -1.5f; },
         {0x01, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0xBF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The file is declared before the archive, so it is destroyed after it, and the block
            // ends before the bytes are read.
            CFile f(Path().c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            EXPECT_TRUE(ar.IsStoring());
            EXPECT_FALSE(ar.IsLoading());
            EXPECT_EQ(ar.GetFile(), &f);
            c.store(ar);
            ar.Close();
        }
        EXPECT_EQ(ReadBytes(Path()), c.bytes);
    }
}

TEST_F(CArchiveTest, LoadsWhatWasStored) {
    // 25 bytes, 1 + 2 + 2 + 4 + 4 + 4 + 8, in the order in which the values are extracted below.
    // The file carries no type marks, so another order would give other values without an error.
    WriteBytes(Path(),
               {0xA5, 0x34, 0x12, 0xFE, 0xFF, 0x17, 0x12, 0x98, 0xBD, 0xFE, 0xFF, 0xFF, 0xFF,
                0x00, 0x00, 0xDC, 0x42, 0,    0,    0,    0,    0,    0,    0xF0, 0x3F});
    CFile f(Path().c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    EXPECT_TRUE(ar.IsLoading());
    BYTE by = 0;
    WORD w = 0;
    short n = 0;
    DWORD dw = 0;
    LONG l = 0;
    float fl = 0;
    double d = 0;
    ar >> by >> w >> n >> dw >> l >> fl >> d;
    EXPECT_EQ(by, 0xA5);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(n, -2);
    EXPECT_EQ(dw, 0xBD981217u);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(fl, 110.0f);
    EXPECT_EQ(d, 1.0);
    ar.Close();
}

// The extraction operators raise endOfFile when the remaining bytes do not fill the value, even if
// some are left.
TEST_F(CArchiveTest, ReadingPastTheEndRaisesEndOfFile) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        void (*load)(CArchive&);
    };
    const Case cases[] = {
        {"empty file",
         {},
         [](CArchive& ar) {
             BYTE b;
             ar >> b;
         }},
        {"DWORD from three bytes",
         {1, 2, 3},
         [](CArchive& ar) {
             DWORD dw;
             ar >> dw;
         }},
        {"WORD, then a WORD from one byte",
         {1, 2, 3},
         [](CArchive& ar) {
             WORD w;
             ar >> w;
             // Bytes 01 02 give 0x0201. One byte is left, too few for the second WORD.
             EXPECT_EQ(w, 0x0201);
             ar >> w;
         }},
        {"double from seven bytes",
         {1, 2, 3, 4, 5, 6, 7},
         [](CArchive& ar) {
             double d;
             ar >> d;
         }},
        {"float after all values",
         {0, 0, 0xDC, 0x42},
         [](CArchive& ar) {
             float f;
             ar >> f;
             EXPECT_EQ(f, 110.0f);
             ar >> f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path(), c.bytes);
        CFile f(Path().c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        CString name;
        EXPECT_EQ(ArchiveCauseOf([&] { c.load(ar); }, &name), CArchiveException::endOfFile);
        // The exception carries the path of the file behind the archive.
        EXPECT_STREQ(name, Path().c_str());
    }
}

TEST_F(CArchiveTest, ValuesSpanningTheBufferRefill) {
    // Records of 15 bytes never line up with the smallest buffer, so values straddle its
    // end again and again; store and load buffers of different sizes.
    const int nRecords = 1000;
    // A record is 1 + 4 + 8 + 2 = 15 bytes. The ninth starts at offset 120, so its double covers
    // 125 to 132 and crosses both 128 and 129. The 15000 bytes of the file also exceed the largest
    // buffer, 4096.
    for (int nStoreBuf : {1, 128, 4096}) {
        for (int nLoadBuf : {1, 129, 4096}) {
            SCOPED_TRACE(testing::Message() << "store " << nStoreBuf << ", load " << nLoadBuf);
            {
                CFile f(Path().c_str(), CFile::modeCreate | CFile::modeWrite);
                CArchive ar(&f, CArchive::store, nStoreBuf);
                // The DWORD product wraps modulo 2^32 and varies in its upper bytes too, while i *
                // 0.5 is exact in a double, so the values can be compared for equality after
                // loading.
                for (int i = 0; i < nRecords; ++i)
                    ar << BYTE(i) << DWORD(i * 2654435761u) << (i * 0.5) << WORD(i);
                ar.Close();
            }
            ASSERT_EQ(ReadBytes(Path()).size(), size_t(nRecords) * 15);
            CFile f(Path().c_str(), CFile::modeRead);
            CArchive ar(&f, CArchive::load, nLoadBuf);
            for (int i = 0; i < nRecords; ++i) {
                BYTE by;
                DWORD dw;
                double d;
                WORD w;
                ar >> by >> dw >> d >> w;
                // ASSERT ends the test at the first wrong value; after one misplaced byte, the
                // records that follow would fail as well.
                ASSERT_EQ(by, BYTE(i)) << i;
                ASSERT_EQ(dw, DWORD(i * 2654435761u)) << i;
                ASSERT_EQ(d, i * 0.5) << i;
                ASSERT_EQ(w, WORD(i)) << i;
            }
            BYTE extra;
            // The records used up the file exactly, so one more byte is already past the end.
            EXPECT_EQ(ArchiveCauseOf([&] { ar >> extra; }), CArchiveException::endOfFile);
        }
    }
}

TEST_F(CArchiveTest, BlocksLargerThanTheBuffer) {
    std::vector<unsigned char> data(1000);
    // Since 7 is odd, i * 7 runs through 256 different byte values before it repeats, so a block
    // shifted by fewer than 256 bytes would not match.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    {
        CFile f(Path().c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store, 128);
        // Leaves one byte in the buffer, so the large block does not start on a buffer boundary
        // and has to follow the byte already waiting.
        ar << BYTE(0xEE);
        ar.Write(data.data(), UINT(data.size()));
        ar.Close();
    }
    std::vector<unsigned char> expected = data;
    expected.insert(expected.begin(), 0xEE);
    EXPECT_EQ(ReadBytes(Path()), expected);

    CFile f(Path().c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load, 128);
    BYTE first;
    ar >> first;
    EXPECT_EQ(first, 0xEE);
    std::vector<unsigned char> got(600);
    // Asks for more than the 128-byte buffer holds, after one byte has been taken from it. Read
    // returns the number of bytes delivered.
    EXPECT_EQ(ar.Read(got.data(), 600), 600u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
    // Read gives what is left at the end, then nothing.
    EXPECT_EQ(ar.Read(got.data(), 600), 400u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 400, data.begin() + 600));
    // Unlike the extraction operators, Read reports the end by its count, first 400 of 600 and
    // then 0, without an exception.
    EXPECT_EQ(ar.Read(got.data(), 600), 0u);
}

// Four bytes fit in the buffer, so whether they reach the file depends on how the archive ends.
// The Flush case sets bNoFlushOnDelete to show that Flush itself wrote them and not the
// destructor.
TEST_F(CArchiveTest, EndingAStoringArchive) {
    struct Case {
        const char* name;
        UINT nMode;
        void (*end)(CArchive&);
        size_t nBytes;
    };
    const Case cases[] = {
        {"Close writes the buffer", CArchive::store, [](CArchive& ar) { ar.Close(); }, 4},
        {"Flush writes the buffer", CArchive::store | CArchive::bNoFlushOnDelete,
         [](CArchive& ar) { ar.Flush(); }, 4},
        {"destruction writes the buffer", CArchive::store, [](CArchive&) {}, 4},
        {"bNoFlushOnDelete drops it", CArchive::store | CArchive::bNoFlushOnDelete,
         [](CArchive&) {}, 0},
        {"Abort drops it", CArchive::store, [](CArchive& ar) { ar.Abort(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFile f(Path().c_str(), CFile::modeCreate | CFile::modeWrite);
        {
            // The inner block destroys the archive while f is still open, which the destructor
            // needs in order to write its buffer.
            CArchive ar(&f, c.nMode);
            ar << DWORD(7);
            c.end(ar);
        }
        f.Close();
        EXPECT_EQ(ReadBytes(Path()).size(), c.nBytes);
    }
}

TEST_F(CArchiveTest, WrongDirectionIsRefused) {
    WriteBytes(Path(), {1, 2, 3, 4});
    {
        CFile f(Path().c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        EXPECT_EQ(ArchiveCauseOf([&] { ar << DWORD(1); }), CArchiveException::readOnly);
    }
    // Opened for reading and writing, so the refusal comes from the archive's direction and not
    // from the file's mode.
    CFile f(Path().c_str(), CFile::modeReadWrite);
    CArchive ar(&f, CArchive::store);
    DWORD dw;
    EXPECT_EQ(ArchiveCauseOf([&] { ar >> dw; }), CArchiveException::writeOnly);
    ar.Abort();
}

TEST_F(CArchiveTest, AFailingWriteRaisesTheFileException) {
    CFile f(Path().c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store, 128);
    // Set after the file is open, so that the write of the archive's buffer is the one that fails.
    pelmora::FileFailNthWrite(1);
    // Stays -1 if nothing is raised, and the comparison with diskFull then fails.
    int cause = -1;
    try {
        for (int i = 0; i < 100; ++i)
            ar << DWORD(i); // the buffer fills and is written on the way
        ar.Close();
    } catch (CFileException* e) {
        // The file's own exception comes through the archive unchanged, not turned into a
        // CArchiveException.
        cause = e->m_cause;
        e->Delete();
    }
    // Reset before the checks, so that later writes are not affected.
    pelmora::FileFailNthWrite(0);
    EXPECT_EQ(cause, CFileException::diskFull);
    // Drops what may still be buffered; otherwise the destructor would try to write it.
    ar.Abort();
}

TEST(ArchiveExceptionTest, MessagesForTheCauses) {
    // These exceptions are local objects and are not thrown, so Delete is not called on them.
    CArchiveException eof(CArchiveException::endOfFile, "a.fig");
    EXPECT_EQ(pelmora::AfxToUtf8(eof.GetErrorMessage()), "文件不完整：数据在预期之前结束。");
    CArchiveException generic(CArchiveException::generic);
    EXPECT_EQ(pelmora::AfxToUtf8(generic.GetErrorMessage()), "文件格式错误。");
    EXPECT_TRUE(eof.IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_FALSE(eof.IsKindOf(RUNTIME_CLASS(CFileException)));
}

} // namespace
