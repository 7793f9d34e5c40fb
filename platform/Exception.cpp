/*
 * Turns failures into exceptions and exceptions into GBK sentences for the user. The AfxThrow
 * functions throw heap objects by pointer, so whoever catches one owns it and must call Delete on
 * it. File errors carry both the errno value and a coarser cause derived from it, and the message
 * is chosen mainly from the cause. The GetErrorMessage overrides pick a UTF-8 literal and share
 * one helper that converts and truncates it.
 */
#include "platform/Exception.h"

#include <cerrno>
#include <cstring>
#include <new>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

// Copies a UTF-8 text, converted to GBK, into the caller's buffer.
BOOL CopyMessage(const char* lpszUtf8, char* lpszError, UINT nMaxError) {
    // A zero size must stop here, because nMaxError - 1 is unsigned and would wrap to a huge
    // length.
    if (!lpszError || nMaxError == 0)
        return FALSE;
    CString s = pelmora::AfxUtf8(lpszUtf8);
    // strncpy leaves no terminator when the text fills the count, hence the explicit one below:
    // with nMaxError 8, at most 7 bytes are copied and index 7 gets the zero.
    std::strncpy(lpszError, s, nMaxError - 1);
    lpszError[nMaxError - 1] = '\0';
    return TRUE;
}

} // namespace

void CException::Delete() {
    // The flag decides, not where the object lives. CFileException sets it even for a local
    // object, so one on the stack must not be passed here.
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError)
        *lpszError = '\0';
    return FALSE;
}

CString CException::GetErrorMessage() {
    char buf[512];
    // The virtual overload supplies the text, so derived classes need only override that one;
    // FALSE becomes an empty string.
    if (!GetErrorMessage(buf, sizeof buf))
        return {};
    return CString(buf);
}

BOOL CMemoryException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage("内存不足。", lpszError, nMaxError);
}

BOOL CResourceException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage("系统资源不足。", lpszError, nMaxError);
}

int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    // EISDIR and ENODEV share this cause with real permission errors; GetErrorMessage separates
    // them again through m_lOsError.
    case EISDIR:
    case ENODEV:
        return accessDenied;
    case ENOSPC:
    case EDQUOT:
        return diskFull;
    case EIO:
        return hardIO;
    case EBUSY:
    case ETXTBSY:
        return sharingViolation;
    default:
        return generic;
    }
}

BOOL CFileException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext)
        *pnHelpContext = 0;
    // Stays in use for causes without a case below, such as generic and removeCurrentDir.
    const char* p = "读写文件时发生错误。";
    switch (m_cause) {
    case fileNotFound:
        p = "找不到该文件。";
        break;
    case badPath:
        p = "路径无效。";
        break;
    case tooManyOpenFiles:
        p = "打开的文件太多。";
        break;
    case accessDenied:
        // Saving onto a directory, for example, records EISDIR with accessDenied and gets the
        // directory text; the default errno of -1 gets the plain refusal.
        p = m_lOsError == EISDIR   ? "这是一个目录，不是文件。"
            : m_lOsError == ENODEV ? "这不是普通文件。"
                                   : "拒绝访问。";
        break;
    case invalidFile:
        p = "文件无效。";
        break;
    case directoryFull:
        p = "目录已满。";
        break;
    case badSeek:
        p = "文件定位失败。";
        break;
    case hardIO:
        p = "硬件读写错误。";
        break;
    case sharingViolation:
        p = "文件正被其他程序使用。";
        break;
    case lockViolation:
        p = "文件已被锁定。";
        break;
    case diskFull:
        p = "磁盘已满。";
        break;
    case endOfFile:
        p = "文件意外结束。";
        break;
    default:
        break;
    }
    return CopyMessage(p, lpszError, nMaxError);
}

BOOL CArchiveException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) {
    if (pnHelpContext)
        *pnHelpContext = 0;
    // Also covers badIndex and badClass, which have no case of their own.
    const char* p = "文件格式错误。";
    switch (m_cause) {
    case endOfFile:
        p = "文件不完整：数据在预期之前结束。";
        break;
    case readOnly:
        p = "不能写入只读的存档。";
        break;
    case writeOnly:
        p = "不能读取只写的存档。";
        break;
    case badSchema:
        p = "文件的版本不受支持。";
        break;
    default:
        break;
    }
    return CopyMessage(p, lpszError, nMaxError);
}

void AfxThrowMemoryException() {
    throw new CMemoryException;
}

void AfxThrowResourceException() {
    throw new CResourceException;
}

void AfxThrowFileException(int cause, LONG lOsError, const char* lpszFileName) {
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, const char* lpszArchiveName) {
    throw new CArchiveException(cause, lpszArchiveName);
}
