#include "platform/File.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

int g_nFailWrite = 0;
int g_nFailSync = 0;
std::vector<pelmora::FileEvent>* g_pTrace = nullptr;

// Counts down an injected failure; true when this call is the one to fail.
bool Injected(int& nCountdown) {
    if (nCountdown <= 0)
        return false;
    return --nCountdown == 0;
}

bool InjectedWriteFailure() {
    return Injected(g_nFailWrite);
}

// The system's origin for a CFile::SeekPosition.
int Whence(UINT nFrom) {
    return nFrom == CFile::current ? SEEK_CUR : nFrom == CFile::end ? SEEK_END : SEEK_SET;
}

[[noreturn]] void ThrowErrno(int nErr, const CString& strFileName) {
    AfxThrowFileException(CFileException::OsErrorToException(nErr), nErr, strFileName);
}

// Opens a regular file by its system name, without blocking, so that opening a FIFO or a
// device never waits for a writer or a carrier; such files are refused right after, before a
// byte is read. The descriptor, blocking again, or -1 with the cause in nErr.
int OpenRegular(const std::string& osPath, int flags, int& nErr) {
    int fd;
    do
        fd = ::open(osPath.c_str(), flags | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        nErr = errno == ENXIO ? ENODEV : errno;
        return -1;
    }
    struct stat st;
    nErr = 0;
    if (::fstat(fd, &st) != 0)
        nErr = errno;
    else if (S_ISDIR(st.st_mode))
        nErr = EISDIR;
    else if (!S_ISREG(st.st_mode))
        nErr = ENODEV; // a FIFO, socket or device: its data may never end
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        nErr = errno;
    if (nErr != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A stream opened for reading gets a buffer larger than the one the C library gives it (a disk
// block), so that a file read from start to end takes a sixteenth of the system calls.
constexpr size_t kReadBuffer = 64 * 1024;

} // namespace

namespace pelmora {

void FileFailNthWrite(int n) {
    g_nFailWrite = n;
}

void FileFailNthSync(int n) {
    g_nFailSync = n;
}

void FileTraceEvents(std::vector<FileEvent>* pTrace) {
    g_pTrace = pTrace;
}

int AfxReadSystemFile(const std::string& systemPath, size_t nMax, std::string& bytes) {
    bytes.clear();
    int nErr = 0;
    const int fd = OpenRegular(systemPath, O_RDONLY | O_CLOEXEC | O_NOCTTY, nErr);
    if (fd < 0)
        return nErr;
    // The length is a hint for the buffer only: a file that grows while it is read is cut at
    // the bound all the same.
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && size_t(st.st_size) <= nMax)
        bytes.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const size_t nWant = std::min(sizeof buf, nMax + 1 - std::min(bytes.size(), nMax));
        const ssize_t n = ::read(fd, buf, nWant);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            nErr = errno;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buf, size_t(n));
        if (bytes.size() > nMax) {
            nErr = EFBIG;
            break;
        }
    }
    ::close(fd);
    if (nErr != 0)
        bytes.clear();
    return nErr;
}

std::string AfxOsPath(const char* lpszPath) {
    std::string_view s(lpszPath ? lpszPath : "");
    return GbkToUtf8(s).value_or(std::string(s));
}

} // namespace pelmora

CFile::CFile(const char* lpszFileName, UINT nOpenFlags) {
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
    if (m_hFile != hFileNull)
        CFile::Abort();
}

BOOL CFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError) {
    m_strFileName = lpszFileName ? lpszFileName : "";
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (nOpenFlags & 3) {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (nOpenFlags & modeCreate)
        flags |= (nOpenFlags & modeNoTruncate) ? O_CREAT : (O_CREAT | O_TRUNC);

    auto fail = [&](int nErr) {
        if (pError)
            pError->SetOsError(nErr, m_strFileName);
        return FALSE;
    };
    if (m_strFileName.IsEmpty())
        return fail(ENOENT);

    int nErr = 0;
    const int fd = OpenRegular(pelmora::AfxOsPath(m_strFileName), flags, nErr);
    if (fd < 0)
        return fail(nErr);
    m_hFile = fd;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    char* p = static_cast<char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        ssize_t n = ::read(m_hFile, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno, m_strFileName);
        }
        if (n == 0)
            break;
        nDone += UINT(n);
    }
    return nDone;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    if (InjectedWriteFailure())
        AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    const char* p = static_cast<const char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        ssize_t n = ::write(m_hFile, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno, m_strFileName);
        }
        nDone += UINT(n);
    }
}

void CFile::Flush() {
    if (m_hFile != hFileNull)
        SyncHandle(pelmora::FileEvent::SyncFile);
}

void CFile::SyncHandle(pelmora::FileEvent kind) {
    TraceEvent(kind);
    if (Injected(g_nFailSync))
        AfxThrowFileException(CFileException::hardIO, EIO, m_strFileName);
    if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        ThrowErrno(errno, m_strFileName);
}

void CFile::TraceEvent(pelmora::FileEvent kind) {
    if (g_pTrace)
        g_pTrace->push_back(kind);
}

void CFile::Close() {
    if (m_hFile == hFileNull)
        return;
    int fd = m_hFile;
    m_hFile = hFileNull;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno, m_strFileName);
}

void CFile::Abort() {
    if (m_hFile == hFileNull)
        return;
    ::close(m_hFile);
    m_hFile = hFileNull;
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
    off_t r = ::lseek(m_hFile, lOff, Whence(nFrom));
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return LONG(r);
}

DWORD CFile::GetLength() const {
    struct stat st;
    if (::fstat(m_hFile, &st) != 0)
        ThrowErrno(errno, m_strFileName);
    return st.st_size > off_t(UINT32_MAX) ? UINT32_MAX : DWORD(st.st_size);
}

DWORD CFile::GetPosition() const {
    off_t r = ::lseek(m_hFile, 0, SEEK_CUR);
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return DWORD(r);
}

void CFile::Rename(const char* lpszOldName, const char* lpszNewName) {
    if (::rename(pelmora::AfxOsPath(lpszOldName).c_str(),
                 pelmora::AfxOsPath(lpszNewName).c_str()) != 0)
        ThrowErrno(errno, lpszOldName);
}

void CFile::Remove(const char* lpszFileName) {
    if (::unlink(pelmora::AfxOsPath(lpszFileName).c_str()) != 0)
        ThrowErrno(errno, lpszFileName);
}

CStdioFile::~CStdioFile() {
    if (m_pStream)
        CStdioFile::Abort();
}

BOOL CStdioFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (!CFile::Open(lpszFileName, nOpenFlags & ~UINT(typeText | typeBinary), pError))
        return FALSE;
    const char* mode = "rb";
    if ((nOpenFlags & 3) == modeWrite)
        mode = "wb";
    else if ((nOpenFlags & 3) == modeReadWrite)
        mode = "r+b";
    m_pStream = ::fdopen(m_hFile, mode);
    if (!m_pStream) {
        int nErr = errno;
        CFile::Abort();
        if (pError)
            pError->SetOsError(nErr, m_strFileName);
        return FALSE;
    }
    // Set before the first read; without memory for it the stream keeps its own buffer.
    if ((nOpenFlags & 3) == modeRead) {
        m_pReadBuffer.reset(new (std::nothrow) char[kReadBuffer]);
        if (m_pReadBuffer && std::setvbuf(m_pStream, m_pReadBuffer.get(), _IOFBF, kReadBuffer) != 0)
            m_pReadBuffer.reset();
    }
    m_bText = !(nOpenFlags & typeBinary);
    return TRUE;
}

int CStdioFile::GetByte() {
    int c = getc_unlocked(m_pStream);
    if (c == EOF && std::ferror(m_pStream))
        ThrowErrno(errno ? errno : EIO, m_strFileName);
    return c;
}

void CStdioFile::UngetByte(int c) {
    if (c != EOF)
        std::ungetc(c, m_pStream);
}

char* CStdioFile::ReadString(char* lpsz, UINT nMax) {
    if (nMax == 0)
        return nullptr;
    size_t n = 0;
#if defined(__GLIBC__)
    // Copied straight out of the stream's buffer up to the line feed, found with memchr; the
    // buffer is refilled by reading one byte, as getc does when it runs dry.
    // An error that an earlier read left on the stream is raised again, as the stream's own
    // line reader reports it.
    if (ferror_unlocked(m_pStream))
        ThrowErrno(errno ? errno : EIO, m_strFileName);
    const size_t nLimit = size_t(nMax) - 1;
    while (n < nLimit) {
        char* const pBegin = m_pStream->_IO_read_ptr;
        if (pBegin >= m_pStream->_IO_read_end) {
            const int c = GetByte();
            if (c == EOF)
                break;
            lpsz[n++] = char(c);
            if (c == '\n')
                break;
            continue;
        }
        const size_t nRoom = std::min(size_t(m_pStream->_IO_read_end - pBegin), nLimit - n);
        const char* const pFeed = static_cast<const char*>(std::memchr(pBegin, '\n', nRoom));
        const size_t nTake = pFeed ? size_t(pFeed - pBegin) + 1 : nRoom;
        std::memcpy(lpsz + n, pBegin, nTake);
        m_pStream->_IO_read_ptr = pBegin + nTake;
        n += nTake;
        if (pFeed)
            break;
    }
#else
    // The stream's own line reader copies straight out of its buffer, a piece at a time. The
    // bytes of a piece past what it stores keep a non-zero filler, so that the piece's last NUL
    // is the terminator even when the line holds NUL bytes of its own.
    // Pieces start small, since most lines are short, and grow for a long one.
    size_t nWanted = 64;
    while (n + 1 < nMax) {
        const size_t nPiece = std::min(size_t(nMax) - n, nWanted);
        nWanted = 1024;
        char* pPiece = lpsz + n;
        std::memset(pPiece, '\n', nPiece);
        const bool bRead = fgets_unlocked(pPiece, int(nPiece), m_pStream) != nullptr;
        if (std::ferror(m_pStream))
            ThrowErrno(errno ? errno : EIO, m_strFileName);
        if (!bRead)
            break;
        const size_t nGot =
            size_t(static_cast<const char*>(memrchr(pPiece, '\0', nPiece)) - pPiece);
        n += nGot;
        if (lpsz[n - 1] == '\n' || nGot + 1 < nPiece)
            break; // the line's end, or the file's
    }
#endif
    lpsz[n] = '\0';
    if (m_bText && n > 0 && lpsz[n - 1] == '\r') {
        // Cut off by the limit (or the file's end) right after a carriage return: a line feed
        // next is taken with it.
        int next = GetByte();
        if (next == '\n')
            lpsz[n - 1] = '\n';
        else
            UngetByte(next);
    } else if (m_bText && n > 1 && lpsz[n - 1] == '\n' && lpsz[n - 2] == '\r') {
        lpsz[n - 2] = '\n';
        lpsz[--n] = '\0';
    }
    return n == 0 ? nullptr : lpsz;
}

const char* CStdioFile::ReadLineInPlace(UINT nMax, UINT& nLength) {
#if defined(__GLIBC__)
    if (!m_pStream || nMax < 2 || ferror_unlocked(m_pStream))
        return nullptr;
    char* const pBegin = m_pStream->_IO_read_ptr;
    if (pBegin >= m_pStream->_IO_read_end)
        return nullptr;
    const size_t nRoom = std::min(size_t(m_pStream->_IO_read_end - pBegin), size_t(nMax) - 1);
    const char* const pFeed = static_cast<const char*>(std::memchr(pBegin, '\n', nRoom));
    if (!pFeed)
        return nullptr;
    nLength = UINT(pFeed - pBegin) + 1;
    m_pStream->_IO_read_ptr = pBegin + nLength;
    return pBegin;
#else
    (void)nMax;
    (void)nLength;
    return nullptr;
#endif
}

BOOL CStdioFile::ReadString(CString& rString) {
    std::string s;
    bool bAny = false;
    for (;;) {
        int c = GetByte();
        if (c == EOF)
            break;
        bAny = true;
        if (m_bText && c == '\r') {
            int next = GetByte();
            if (next == '\n')
                break;
            UngetByte(next);
        }
        if (c == '\n')
            break;
        s += char(c);
    }
    rString = CString(std::move(s));
    return bAny;
}

void CStdioFile::WriteString(const char* lpsz) {
    std::string_view sv(lpsz ? lpsz : "");
    Write(sv.data(), UINT(sv.size()));
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
    size_t n = std::fread(lpBuf, 1, nCount, m_pStream);
    if (n < nCount && std::ferror(m_pStream))
        ThrowErrno(errno ? errno : EIO, m_strFileName);
    return UINT(n);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
    if (InjectedWriteFailure())
        AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    if (std::fwrite(lpBuf, 1, nCount, m_pStream) != nCount)
        ThrowErrno(errno ? errno : EIO, m_strFileName);
}

void CStdioFile::Flush() {
    if (m_pStream && std::fflush(m_pStream) != 0)
        ThrowErrno(errno ? errno : EIO, m_strFileName);
    CFile::Flush();
}

LONG CStdioFile::Seek(LONG lOff, UINT nFrom) {
    if (!m_pStream)
        return CFile::Seek(lOff, nFrom);
    if (::fseeko(m_pStream, lOff, Whence(nFrom)) != 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return LONG(GetPosition());
}

DWORD CStdioFile::GetLength() const {
    // Written bytes still in the stream's buffer belong to the file's length.
    if (m_pStream && __fpending(m_pStream) > 0 && std::fflush(m_pStream) != 0)
        ThrowErrno(errno ? errno : EIO, m_strFileName);
    return CFile::GetLength();
}

DWORD CStdioFile::GetPosition() const {
    if (!m_pStream)
        return CFile::GetPosition();
    off_t r = ::ftello(m_pStream);
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return DWORD(r);
}

void CStdioFile::Close() {
    if (!m_pStream)
        return;
    std::FILE* p = m_pStream;
    m_pStream = nullptr;
    m_hFile = hFileNull;
    // The stream's buffer is freed once the stream is closed.
    const std::unique_ptr<char[]> pBuffer = std::move(m_pReadBuffer);
    if (std::fclose(p) != 0)
        ThrowErrno(errno ? errno : EIO, m_strFileName);
}

void CStdioFile::Abort() {
    if (!m_pStream)
        return;
    const std::unique_ptr<char[]> pBuffer = std::move(m_pReadBuffer);
    std::fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
}
