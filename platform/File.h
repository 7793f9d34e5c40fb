// Files: CFile for binary reading and writing, CStdioFile for text lines.
// Every failure raises a CFileException with the cause, the errno value and the file's name.
#pragma once

#include "platform/Exception.h"
#include "platform/Object.h"
#include "platform/String.h"

#include <cstdio>
#include <memory>

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const char* lpszFileName, UINT nOpenFlags); // raises CFileException on failure
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens the file; on failure fills pError (when given) and returns FALSE. Sharing modes are
    // accepted and not enforced. Only regular files open: a directory is refused as access
    // denied (EISDIR), and a FIFO, socket or device as access denied (ENODEV) without waiting
    // for it, so that no reader can block in the open or read data that never ends.
    virtual BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // Reads up to nCount bytes; fewer only at the end of the file.
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual void Flush();
    virtual void Close();
    // Closes without raising anything.
    virtual void Abort();
    virtual LONG Seek(LONG lOff, UINT nFrom);
    virtual DWORD GetLength() const;
    virtual DWORD GetPosition() const;

    CString GetFilePath() const { return m_strFileName; }
    BOOL IsOpen() const { return m_hFile >= 0; }

    static void Rename(const char* lpszOldName, const char* lpszNewName);
    static void Remove(const char* lpszFileName);

    static const int hFileNull = -1;

protected:
    int m_hFile = hFileNull;
    CString m_strFileName;
};

// Text files, line by line. In text mode a carriage return before a line feed is dropped.
class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    ~CStdioFile() override;

    BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    // Reads at most nMax - 1 bytes, stopping after a line feed, and terminates them with NUL.
    // Returns nullptr at the end of the file when nothing was read.
    virtual char* ReadString(char* lpsz, UINT nMax);
    // The next line that ReadString(lpsz, nMax) would read, left where the stream's buffer
    // holds it rather than copied: its nLength bytes up to and including its line feed, as the
    // file holds them (in text mode a carriage return before the line feed is left in, which
    // ReadString drops), valid until the next read or seek. nullptr, with nothing read, when
    // the buffer does not hold the line's nMax - 1 first bytes with its line feed among them,
    // and when the stream has failed; ReadString then reads the line.
    const char* ReadLineInPlace(UINT nMax, UINT& nLength);
    // Reads one whole line without its line feed; FALSE at the end of the file.
    BOOL ReadString(CString& rString);
    virtual void WriteString(const char* lpsz);

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    // Position, length and flushing go through the stream, so that they count the bytes it
    // still buffers and a seek drops what it has read ahead.
    void Flush() override;
    LONG Seek(LONG lOff, UINT nFrom) override;
    DWORD GetLength() const override;
    DWORD GetPosition() const override;
    void Close() override;
    void Abort() override;

private:
    int GetByte();
    void UngetByte(int c);

    std::FILE* m_pStream = nullptr;
    BOOL m_bText = FALSE;
    std::unique_ptr<char[]> m_pReadBuffer; // the stream's buffer while it is open for reading
};

namespace pelmora {

// A GBK path as the system's (UTF-8) file name; bytes that are not GBK pass unchanged.
std::string AfxOsPath(const char* lpszPath);

// Failure injection for tests of the failure paths: the nth write from now (1 = the next one)
// fails as if the disk were full. 0 turns it off.
void FileFailNthWrite(int n);

} // namespace pelmora
