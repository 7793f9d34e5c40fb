#include "platform/Document.h"

#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/UiBackend.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Symbolic links followed before a save gives up, as the system does when it opens a path.
constexpr int kMaxLinks = 40;

// The file that the path names once every symbolic link at its end is followed; the file
// itself need not exist (a link may lead to a file that a save is about to create). 0, or
// the cause of the failure.
int FollowLinks(std::string& path) {
    for (int nLinks = 0;; ++nLinks) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (nLinks == kMaxLinks)
            return ELOOP;
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        if (size_t(n) == link.size() || n == 0)
            return n == 0 ? ENOENT : ENAMETOOLONG;
        link.resize(size_t(n));
        // A relative link is read from the folder that holds it.
        path = link[0] == '/' ? link : path.substr(0, path.rfind('/') + 1) + link;
    }
}

// The folder part of a path, with its slash ("" for the current folder).
std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

// A template for mkstemp beside the target: ".NAME.pelmora-XXXXXX", hidden, never taken for
// the document itself, with NAME cut (at a UTF-8 character's start) so that the whole stays
// within the system's limit for one name.
std::string TempTemplate(const std::string& target) {
    static constexpr std::string_view kSuffix = ".pelmora-XXXXXX";
    const std::string folder = FolderOf(target);
    std::string name = target.substr(folder.size());
    const size_t nMax = NAME_MAX - 1 - kSuffix.size();
    if (name.size() > nMax) {
        size_t n = nMax;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
        name.resize(n);
    }
    return folder + "." + name + std::string(kSuffix);
}

// What the save found at the target before writing anything.
struct SaveTarget {
    std::string path; // the real file, every link at the end of the path followed
    bool bExists = false;
    struct stat st {};
};

// Finds the file that a save writes and checks that it may be written: 0, or the cause.
// A file without any write permission is refused even where the process could override it.
int FindSaveTarget(const char* lpszPathName, SaveTarget& target) {
    target.path = pelmora::AfxOsPath(lpszPathName);
    if (target.path.empty())
        return ENOENT;
    if (int nErr = FollowLinks(target.path))
        return nErr;
    if (::stat(target.path.c_str(), &target.st) != 0)
        return errno == ENOENT ? 0 : errno;
    target.bExists = true;
    if (S_ISDIR(target.st.st_mode))
        return EISDIR;
    if (!S_ISREG(target.st.st_mode))
        return ENODEV;
    if ((target.st.st_mode & 0222) == 0)
        return EACCES;
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno; // not ours to write, or on a read-only file system
    return 0;
}

// A file of the library's layer over a descriptor that the save opened itself.
class CSaveFile : public CFile {
public:
    void Attach(int fd, const char* lpszName) {
        m_hFile = fd;
        m_strFileName = lpszName;
    }
    int Handle() const { return m_hFile; }
};

[[noreturn]] void ThrowSaveError(int nErr, const char* lpszPathName) {
    AfxThrowFileException(CFileException::OsErrorToException(nErr), nErr, lpszPathName);
}

// Makes the folder's entries durable after a rename; a folder that cannot be synced is left
// as it is, since the file itself is already in place.
void SyncFolder(const std::string& path) {
    const std::string folder = FolderOf(path);
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies the complete, synced new content of temp over the target in place, keeping the
// target's inode with its links, owner, mode and extended attributes. Space for the content
// is reserved first, so that a full disk stops the copy before it changes anything.
// bTouched tells the caller whether the target had been changed when a failure came.
void CopyOverTarget(CSaveFile& temp, const SaveTarget& target, const char* lpszPathName,
                    bool& bTouched) {
    CSaveFile out;
    int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        ThrowSaveError(errno, lpszPathName);
    out.Attach(fd, lpszPathName);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        ThrowSaveError(errno, lpszPathName);
    // Another file took the name while the new content was written: it is not overwritten.
    if (st.st_dev != target.st.st_dev || st.st_ino != target.st.st_ino)
        ThrowSaveError(EBUSY, lpszPathName);
    const off_t nLength = ::lseek(temp.Handle(), 0, SEEK_END);
    if (nLength < 0)
        ThrowSaveError(errno, lpszPathName);
    if (nLength > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, nLength) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        ThrowSaveError(errno, lpszPathName);
    temp.Seek(0, CFile::begin);
    char buf[65536];
    for (UINT n; (n = temp.Read(buf, sizeof buf)) > 0;) {
        bTouched = true;
        out.Write(buf, n);
    }
    if (::ftruncate(fd, nLength) != 0)
        ThrowSaveError(errno, lpszPathName);
    out.Flush();
    out.Close();
}

} // namespace

void CDocument::SetPathName(const char* lpszPathName, BOOL) {
    CString s(lpszPathName);
    if (!s.IsEmpty() && s[0] != '/') {
        if (char* cwd = ::getcwd(nullptr, 0)) {
            // The system names the folder in UTF-8; the path is held in GBK.
            std::string sCwd(cwd);
            std::free(cwd);
            s = CString(pelmora::Utf8ToGbk(sCwd).value_or(sCwd)) + "/" + s;
        }
    }
    m_strPathName = s;
    int nSlash = s.GetLength() - 1;
    while (nSlash >= 0 && s[nSlash] != '/')
        --nSlash;
    m_strTitle = s.Mid(nSlash + 1);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* lpszPathName) {
    CFileException fe;
    CFile file;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE); // dirty while it is being read
    CException* pFailure = pelmora::AfxTryAll([&] {
        CWaitCursor wait;
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
        file.Close();
    });
    if (pFailure) {
        file.Abort();
        DeleteContents();
        ReportAndDeleteException(lpszPathName, pFailure, FALSE);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* lpszPathName) {
    CFileException fe;
    SaveTarget target;
    if (int nErr = FindSaveTarget(lpszPathName, target)) {
        fe.SetOsError(nErr, lpszPathName);
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    std::string temp = TempTemplate(target.path);
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        fe.SetOsError(errno, lpszPathName);
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    CSaveFile file;
    file.Attach(fd, lpszPathName);
    bool bKeepTemp = false; // the temporary file holds the only whole copy of the document
    CException* pFailure = pelmora::AfxTryAll([&] {
        CWaitCursor wait;
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
        file.Flush();
        // The new file takes the target's place when it can carry the target's identity:
        // a single name, and the owner, group and mode, which only the owner or a privileged
        // process may give it. Otherwise the content goes over the target in place.
        bool bInPlace = false;
        if (target.bExists) {
            bInPlace = target.st.st_nlink > 1;
            if (!bInPlace && (target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid()))
                bInPlace = ::fchown(fd, target.st.st_uid, target.st.st_gid) != 0;
            if (!bInPlace && ::fchmod(fd, target.st.st_mode & 07777) != 0)
                bInPlace = true;
        } else {
            mode_t mask = ::umask(0);
            ::umask(mask);
            if (::fchmod(fd, 0666 & ~mask) != 0)
                ThrowSaveError(errno, lpszPathName);
        }
        if (bInPlace) {
            CopyOverTarget(file, target, lpszPathName, bKeepTemp);
            file.Close();
            ::unlink(temp.c_str());
        } else {
            file.Close();
            if (::rename(temp.c_str(), target.path.c_str()) != 0)
                ThrowSaveError(errno, lpszPathName);
            SyncFolder(target.path);
        }
    });
    if (pFailure) {
        file.Abort();
        if (!bKeepTemp)
            ::unlink(temp.c_str());
        ReportAndDeleteException(lpszPathName, pFailure, TRUE);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(const char* lpszPathName, CException* e, BOOL bSaving,
                                        UINT nIDPDefault) {
    CString sPrompt;
    if (!sPrompt.LoadString(nIDPDefault))
        sPrompt.LoadString(bSaving ? AFX_IDP_FAILED_TO_SAVE_DOC : AFX_IDP_FAILED_TO_OPEN_DOC);
    CString sCause = e ? e->GetErrorMessage() : CString();
    CString sText;
    sText.Format("%s%s%s%s%s", sPrompt.GetString(), pelmora::AfxUtf8("“").GetString(),
                 lpszPathName ? lpszPathName : "", pelmora::AfxUtf8("”").GetString(),
                 sCause.IsEmpty() ? "" : (pelmora::AfxUtf8("：") + sCause).GetString());
    AfxMessageBox(sText, MB_ICONEXCLAMATION);
}

void CDocument::ReportAndDeleteException(const char* lpszPathName, CException* e, BOOL bSaving) {
    CException* pFromReport = pelmora::AfxTryAll([&] {
        ReportSaveLoadException(lpszPathName, e, bSaving,
                                bSaving ? AFX_IDP_FAILED_TO_SAVE_DOC : AFX_IDP_FAILED_TO_OPEN_DOC);
    });
    if (pFromReport)
        pFromReport->Delete();
    e->Delete();
}
