// Files: CFile for binary reading and writing, CStdioFile for text lines.
// Every failure raises a CFileException with the cause, the errno value and the file's name.
#pragma once

#include "platform/Exception.h"
#include "platform/Object.h"
#include "platform/String.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelmora {

// What the file layer does to make data durable, in the order it happens, for tests of that
// order: a file's or a folder's sync, and the moment the new content takes the target's place
// (the rename, or the start of the copy over the target).
enum class FileEvent { SyncFile, SyncFolder, Replace };

} // namespace pelmora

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
    // Syncs the descriptor to disk, through the sync failure seam, as an event of the kind
    // given. A file system that cannot sync at all (EINVAL, EROFS) is left as it is; any other
    // failure raises a CFileException.
    void SyncHandle(pelmora::FileEvent kind);
    // Records the event when a test traces them.
    static void TraceEvent(pelmora::FileEvent kind);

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
// The nth sync from now, of a file or of a folder, fails as an I/O error. 0 turns it off.
void FileFailNthSync(int n);
// While pTrace is set, every FileEvent is appended to it; nullptr stops.
void FileTraceEvents(std::vector<FileEvent>* pTrace);

// Replaces the file at the path (GBK, as CFile takes it) with the content that write puts into
// the empty file it is given, keeping the target's identity and leaving it whole on any
// failure; raises a CFileException, or what write raises. The save:
// - follows symbolic links at the end of the path and saves the file they lead to;
// - refuses a directory, a FIFO or device, and a file without any write permission (0444,
//   say, even for a process that could override it), before anything is written;
// - writes the content into a new file beside the real one, ".NAME.pelmora-XXXXXX" (NAME cut
//   so that every name the save uses fits the system's limit of 255 bytes), locked while the
//   save lives, and syncs it; the stale files of that name that no live save holds are removed
//   first;
// - when that file can carry the target's identity (a single name, and its owner, group, mode,
//   ACL and extended attributes), puts it in the target's place by a rename and syncs the
//   folder. Where the file system can exchange two names, the old file stays at the temporary
//   name until the folder is synced, and goes back to its place if that sync fails;
// - otherwise (several hard links, an owner the process may not give, an attribute it may not
//   set) renames the synced file to ".NAME.pelmora-copy-XXXXXX", syncs the folder, copies the
//   content over the target in place after reserving the space, syncs the target and deletes
//   the copy. A save cut short during that copy leaves the whole new content in the copy,
//   which AfxInterruptedSave finds;
// - makes a new target as any new file is made: mode 0666 less the umask, or the folder's
//   default ACL.
void AfxSaveFile(const char* lpszPathName, const std::function<void(CFile& file)>& write);
// The same for a path that is already the system's name (UTF-8), such as one from Qt or from
// a command line; the exception names the file by that path.
void AfxSaveSystemFile(const std::string& systemPath,
                       const std::function<void(CFile& file)>& write);

// The copy that a save over the file in place left when it was cut short, and whose content
// differs from the file's: its path (GBK, beside the real file), or "" when there is none. A
// copy that a live save holds is not one; a copy left with the file's own content is deleted.
CString AfxInterruptedSave(const char* lpszPathName);

// Reads a whole regular file, named by its system path, into bytes through the same checks as
// CFile::Open: 0, or the errno of the failure (ENODEV for a FIFO or device, EISDIR, ...);
// EFBIG for a file longer than nMax bytes, of which no more than nMax + 1 are read.
int AfxReadSystemFile(const std::string& systemPath, size_t nMax, std::string& bytes);

} // namespace pelmora
