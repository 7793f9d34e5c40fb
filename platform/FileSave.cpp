// Saving a whole file without ever leaving it half written: AfxSaveFile and the opener's check
// for a save that was cut short, AfxInterruptedSave.
#include "platform/File.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// Symbolic links followed before a save gives up, as the system does when it opens a path.
constexpr int kMaxLinks = 40;

// The names a save uses beside NAME: ".NAME" + kTemp + 6 random characters while it writes,
// ".NAME" + kCopy + 6 random characters while it copies over the target in place.
constexpr std::string_view kTemp = ".pelmora-";
constexpr std::string_view kCopy = ".pelmora-copy-";
constexpr size_t kRandom = 6;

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

// The names of a save's own files beside the target: "FOLDER/.NAME" with NAME cut (at a UTF-8
// character's start) so that the longest of them stays within the system's limit for one name.
struct SaveNames {
    explicit SaveNames(const std::string& target) {
        folder = FolderOf(target);
        std::string name = target.substr(folder.size());
        const size_t nMax = NAME_MAX - 1 - kCopy.size() - kRandom;
        bCut = name.size() > nMax;
        if (bCut) {
            size_t n = nMax;
            while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
                --n;
            name.resize(n);
        }
        base = "." + name;
    }
    std::string Temp() const { return folder + base + std::string(kTemp); }
    std::string Copy() const { return folder + base + std::string(kCopy); }
    // Whether an entry of the folder is one of these files, of the kind that mark names.
    bool IsOne(std::string_view entry, std::string_view mark) const {
        if (entry.size() != base.size() + mark.size() + kRandom ||
            entry.substr(0, base.size()) != base || entry.substr(base.size(), mark.size()) != mark)
            return false;
        const std::string_view tail = entry.substr(base.size() + mark.size());
        return std::all_of(tail.begin(), tail.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
    }

    std::string folder;
    std::string base;
    bool bCut = false; // another file's names may then start the same
};

// Six random letters and digits for a name.
std::string RandomTail() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandom];
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        for (size_t i = 0; i < kRandom; ++i)
            bytes[i] = static_cast<unsigned char>(std::rand());
    std::string s;
    for (unsigned char b : bytes)
        s += kChars[b % (sizeof kChars - 1)];
    return s;
}

// What the save found at the target before writing anything.
struct SaveTarget {
    std::string path; // the real file, every link at the end of the path followed
    bool bExists = false;
    struct stat st {};
};

// Finds the file that a save writes and checks that it may be written: 0, or the cause.
// A file without any write permission is refused even where the process could override it.
int FindSaveTarget(const std::string& osPath, SaveTarget& target) {
    target.path = osPath;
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

[[noreturn]] void ThrowSaveError(int nErr, const char* lpszName) {
    AfxThrowFileException(CFileException::OsErrorToException(nErr), nErr, lpszName);
}

// A file of the library's layer over a descriptor that the save opened itself, with the
// layer's syncs.
class CSaveFile : public CFile {
public:
    void Attach(int fd, const char* lpszName) {
        m_hFile = fd;
        m_strFileName = lpszName;
    }
    int Handle() const { return m_hFile; }
    // Makes the folder's entries durable. A folder that cannot be opened for it (one the
    // process may write but not read) is left as it is.
    static void SyncFolder(const std::string& folder, const char* lpszName) {
        const int fd =
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        CSaveFile dir;
        dir.Attach(fd, lpszName);
        dir.SyncHandle(pelmora::FileEvent::SyncFolder);
        dir.Close();
    }
    static void Replaced() { TraceEvent(pelmora::FileEvent::Replace); }
};

// An existing file opened without following links or blocking, for reading when it can be
// and for writing otherwise (neither changes it): -1 when it cannot be opened at all.
int OpenExisting(const std::string& path) {
    for (int mode : {O_RDONLY, O_WRONLY}) {
        const int fd = ::open(path.c_str(), mode | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0)
            return fd;
    }
    return -1;
}

// Whether the name still leads to the file open on fd.
bool SameFile(const std::string& path, int fd) {
    struct stat a, b;
    return ::lstat(path.c_str(), &a) == 0 && ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// A new file named prefix + six random characters, created with the mode given (the umask or
// the folder's default ACL applying) and locked for as long as the descriptor is open, so that
// no other save takes it for a stale one. A stale file is only removed by a save that holds its
// lock, so a file that this save locks, and that still has its name then, is its own.
int CreateLockedFile(const std::string& prefix, mode_t mode, std::string& name,
                     const char* lpszName) {
    for (int nTry = 0; nTry < 100; ++nTry) {
        name = prefix + RandomTail();
        const int fd =
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            ThrowSaveError(errno, lpszName);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(name, fd))
            return fd;
        ::close(fd); // taken for stale by another save in the instant before the lock
    }
    ThrowSaveError(EEXIST, lpszName);
}

// Removes the files of the save's names of one kind that no live save holds.
void RemoveStale(const SaveNames& names, std::string_view mark) {
    DIR* pDir = ::opendir(names.folder.empty() ? "." : names.folder.c_str());
    if (!pDir)
        return;
    std::vector<std::string> stale;
    while (const dirent* pEntry = ::readdir(pDir))
        if (names.IsOne(pEntry->d_name, mark))
            stale.push_back(names.folder + pEntry->d_name);
    ::closedir(pDir);
    for (const std::string& path : stale) {
        const int fd = OpenExisting(path);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            SameFile(path, fd))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// The names of a file's extended attributes (the ACL among them); an empty list where the file
// system keeps none. false when they cannot be read.
bool ListXattrs(const std::string& path, int fd, std::vector<std::string>& list) {
    list.clear();
    for (;;) {
        const ssize_t nSize =
            fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::llistxattr(path.c_str(), nullptr, 0);
        if (nSize < 0)
            return errno == ENOTSUP;
        std::string buf(size_t(nSize), '\0');
        const ssize_t n = fd >= 0 ? ::flistxattr(fd, buf.data(), buf.size())
                                  : ::llistxattr(path.c_str(), buf.data(), buf.size());
        if (n < 0 && errno == ERANGE)
            continue; // grown in between
        if (n < 0)
            return false;
        for (size_t i = 0; i < size_t(n);) {
            const size_t nLength = std::strlen(buf.data() + i);
            if (nLength > 0)
                list.emplace_back(buf.data() + i, nLength);
            i += nLength + 1;
        }
        return true;
    }
}

// Gives the new file the target's extended attributes, its ACL among them, and drops an ACL
// that the new file took from its folder where the target has none. false when one of them
// cannot be carried.
bool CopyXattrs(const std::string& target, int fd) {
    std::vector<std::string> names, own;
    if (!ListXattrs(target, -1, names) || !ListXattrs(std::string(), fd, own))
        return false;
    for (const char* acl : {"system.posix_acl_access", "system.posix_acl_default"})
        if (std::find(own.begin(), own.end(), acl) != own.end() &&
            std::find(names.begin(), names.end(), acl) == names.end() &&
            ::fremovexattr(fd, acl) != 0)
            return false;
    for (const std::string& name : names) {
        std::string value;
        ssize_t n;
        for (;;) {
            n = ::lgetxattr(target.c_str(), name.c_str(), nullptr, 0);
            if (n < 0)
                break;
            value.resize(size_t(n));
            n = ::lgetxattr(target.c_str(), name.c_str(), value.data(), value.size());
            if (n >= 0 || errno != ERANGE)
                break;
        }
        if (n < 0) {
            if (errno == ENODATA)
                continue; // removed in between
            return false;
        }
        value.resize(size_t(n));
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

// Gives the new file the target's identity: true when it carries all of it, so that it can
// take the target's place. The owner and group only the owner or a privileged process may
// give; the mode goes last, over the ACL that agrees with it.
bool TakeIdentity(int fd, const SaveTarget& target) {
    const struct stat& st = target.st;
    if (st.st_nlink > 1)
        return false;
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0)
        return false;
    return CopyXattrs(target.path, fd) && ::fchmod(fd, st.st_mode & 07777) == 0;
}

// Puts the synced new file in the target's place and syncs the folder. Where the file system
// can, the two names are exchanged, so that the old file waits at the temporary name (locked
// against other saves' clean-up) until the folder is synced, and goes back if that fails.
// bGone tells the caller that the temporary name no longer holds the new file.
void ReplaceByRename(const std::string& temp, const SaveTarget& target, const char* lpszName,
                     bool& bGone) {
    int fdOld = -1;
    if (target.bExists && (fdOld = OpenExisting(target.path)) >= 0)
        ::flock(fdOld, LOCK_EX | LOCK_NB);
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0)
                ::close(fd);
        }
    } old{fdOld};
    bool bExchanged = false;
    if (target.bExists) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.path.c_str(), RENAME_EXCHANGE) ==
            0)
            bExchanged = true;
        else if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            ThrowSaveError(errno, lpszName);
    }
    if (!bExchanged && ::rename(temp.c_str(), target.path.c_str()) != 0)
        ThrowSaveError(errno, lpszName);
    bGone = true;
    CSaveFile::Replaced();
    const std::string folder = FolderOf(target.path);
    try {
        CSaveFile::SyncFolder(folder, lpszName);
    } catch (...) {
        // The old file goes back where it can; a new target is taken away again, since the save
        // failed.
        if (bExchanged && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.path.c_str(),
                                      RENAME_EXCHANGE) == 0)
            ::unlink(temp.c_str());
        else if (!target.bExists)
            ::unlink(target.path.c_str());
        throw;
    }
    if (bExchanged)
        ::unlink(temp.c_str()); // the old file
}

// Copies the complete, synced new content over the target in place, keeping the target's
// inode with its links, owner, mode and extended attributes. The new file first takes the
// name of a copy in progress, made durable, so that it outlives a save killed during the copy;
// space for the content is reserved before the target changes, so that a full disk stops the
// copy before it begins. bTouched tells the caller whether the target had been changed when a
// failure came: the copy is then kept with the whole new content.
void CopyOverTarget(CSaveFile& temp, std::string& tempName, const SaveNames& names,
                    const SaveTarget& target, const char* lpszName, bool& bTouched) {
    std::string copy;
    for (int nTry = 0;; ++nTry) {
        copy = names.Copy() + RandomTail();
        if (::renameat2(AT_FDCWD, tempName.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0)
            break;
        // A file system that cannot refuse to replace: the random name is checked first.
        if ((errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) &&
            ::access(copy.c_str(), F_OK) != 0 && ::rename(tempName.c_str(), copy.c_str()) == 0)
            break;
        if ((errno != EEXIST && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) ||
            nTry == 100)
            ThrowSaveError(errno, lpszName);
    }
    tempName = copy;
    CSaveFile::SyncFolder(names.folder, lpszName);

    CSaveFile out;
    int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        ThrowSaveError(errno, lpszName);
    out.Attach(fd, lpszName);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        ThrowSaveError(errno, lpszName);
    // Another file took the name while the new content was written: it is not overwritten.
    if (st.st_dev != target.st.st_dev || st.st_ino != target.st.st_ino)
        ThrowSaveError(EBUSY, lpszName);
    const off_t nLength = ::lseek(temp.Handle(), 0, SEEK_END);
    if (nLength < 0)
        ThrowSaveError(errno, lpszName);
    if (nLength > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, nLength) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        ThrowSaveError(errno, lpszName);
    CSaveFile::Replaced();
    temp.Seek(0, CFile::begin);
    char buf[65536];
    for (UINT n; (n = temp.Read(buf, sizeof buf)) > 0;) {
        bTouched = true;
        out.Write(buf, n);
    }
    if (::ftruncate(fd, nLength) != 0)
        ThrowSaveError(errno, lpszName);
    out.Flush();
    out.Close();
}

void SaveFile(const std::string& osPath, const char* lpszName,
              const std::function<void(CFile& file)>& write) {
    SaveTarget target;
    if (int nErr = FindSaveTarget(osPath, target))
        ThrowSaveError(nErr, lpszName);
    const SaveNames names(target.path);
    // A new file while it is written is readable by its owner only, until it carries the
    // target's mode; a new target is made as any new file, so the umask or the folder's default
    // ACL apply to it.
    std::string temp;
    CSaveFile file;
    file.Attach(CreateLockedFile(names.Temp(), target.bExists ? 0600 : 0666, temp, lpszName),
                lpszName);
    bool bGone = false; // the temporary name no longer holds the new file
    bool bKeep = false; // the new file holds the only whole copy of the content
    try {
        RemoveStale(names, kTemp);
        write(file);
        file.Flush();
        if (target.bExists && !TakeIdentity(file.Handle(), target)) {
            CopyOverTarget(file, temp, names, target, lpszName, bKeep);
            file.Close();
            ::unlink(temp.c_str());
        } else {
            file.Close();
            ReplaceByRename(temp, target, lpszName, bGone);
        }
        // The target is whole again: copies that earlier saves left cut short are done with.
        // Where the name was cut, they may be another file's.
        if (!names.bCut)
            RemoveStale(names, kCopy);
    } catch (...) {
        file.Abort();
        if (!bGone && !bKeep)
            ::unlink(temp.c_str());
        throw;
    }
}

// Whether two open files hold the same bytes.
bool SameContent(int fdA, int fdB) {
    char a[65536], b[65536];
    for (;;) {
        const ssize_t nA = ::read(fdA, a, sizeof a);
        if (nA < 0)
            return false;
        size_t nB = 0;
        while (nB < size_t(nA)) {
            const ssize_t n = ::read(fdB, b + nB, size_t(nA) - nB);
            if (n <= 0)
                return false;
            nB += size_t(n);
        }
        if (nA == 0)
            return ::read(fdB, b, 1) == 0;
        if (std::memcmp(a, b, size_t(nA)) != 0)
            return false;
    }
}

} // namespace

namespace pelmora {

void AfxSaveFile(const char* lpszPathName, const std::function<void(CFile& file)>& write) {
    SaveFile(AfxOsPath(lpszPathName), lpszPathName ? lpszPathName : "", write);
}

void AfxSaveSystemFile(const std::string& systemPath,
                       const std::function<void(CFile& file)>& write) {
    SaveFile(systemPath, systemPath.c_str(), write);
}

CString AfxInterruptedSave(const char* lpszPathName) {
    std::string path = AfxOsPath(lpszPathName);
    struct stat st;
    if (path.empty() || FollowLinks(path) != 0 || ::stat(path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return CString();
    const SaveNames names(path);
    DIR* pDir = ::opendir(names.folder.empty() ? "." : names.folder.c_str());
    if (!pDir)
        return CString();
    std::vector<std::string> copies;
    while (const dirent* pEntry = ::readdir(pDir))
        if (names.IsOne(pEntry->d_name, kCopy))
            copies.push_back(names.folder + pEntry->d_name);
    ::closedir(pDir);
    std::string found;
    for (const std::string& copy : copies) {
        const int fd = OpenExisting(copy);
        if (fd < 0)
            continue;
        struct stat cs;
        // A copy that a live save holds is still being made.
        if (found.empty() && ::fstat(fd, &cs) == 0 && S_ISREG(cs.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const int fdTarget = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (fdTarget >= 0 && SameContent(fd, fdTarget))
                ::unlink(copy.c_str()); // the copy had finished; only its deletion was missed
            else
                found = copy;
            if (fdTarget >= 0)
                ::close(fdTarget);
        }
        ::close(fd);
    }
    return CString(Utf8ToGbk(found).value_or(found));
}

} // namespace pelmora
