// The framework's exceptions. As on the original platform they are thrown as pointers to heap
// objects (`throw new CFileException`), caught as `CException*` and released with Delete().
#pragma once

#include "platform/Object.h"
#include "platform/String.h"

#include <new>

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // Frees the exception when it lives on the heap (as thrown ones do).
    void Delete();
    // The cause in words, GBK, for reports to the user. FALSE when there is nothing to say.
    virtual BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr);
    CString GetErrorMessage();

protected:
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}

public:
    BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException() = default;
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
    using CException::GetErrorMessage;
};

// A system resource (a pen, a brush) could not be made.
class CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    CResourceException() = default;
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
    using CException::GetErrorMessage;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1,
                            const char* lpszFileName = nullptr)
        : CException(TRUE), m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}

    // The cause for a C library errno value.
    static int OsErrorToException(LONG lOsError);
    // Records the failure of the named file with this errno value and the cause it means.
    void SetOsError(LONG lOsError, const char* lpszFileName) {
        m_cause = OsErrorToException(lOsError);
        m_lOsError = lOsError;
        m_strFileName = lpszFileName;
    }

    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
    using CException::GetErrorMessage;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

    explicit CArchiveException(int cause = none, const char* lpszArchiveName = nullptr)
        : m_cause(cause), m_strFileName(lpszArchiveName) {}

    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
    using CException::GetErrorMessage;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1,
                                        const char* lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* lpszArchiveName = nullptr);

namespace pelmora {

// Runs f and returns the exception it raised, nullptr when it raised none. Running out of
// memory comes back as a CMemoryException, so callers have one kind of failure to handle.
template <class F> CException* AfxTryAll(F&& f) {
    try {
        f();
        return nullptr;
    } catch (CException* e) {
        return e;
    } catch (const std::bad_alloc&) {
        return new CMemoryException;
    }
}

} // namespace pelmora
