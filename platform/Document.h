// CDocument: a path name, a modified flag, and the new, open and save operations that read
// and write the document through Serialize and report their own failures to the user.
#pragma once

#include "platform/CmdTarget.h"
#include "platform/String.h"

class CException;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override = default;

    const CString& GetPathName() const { return m_strPathName; }
    // Stores the path made absolute against the current directory, and the title from it.
    virtual void SetPathName(const char* lpszPathName, BOOL bAddToMRU = TRUE);
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* lpszTitle) { m_strTitle = lpszTitle; }

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // Frees what the document holds; the base holds nothing.
    virtual void DeleteContents() {}
    // Empties the document and clears the modified flag.
    virtual BOOL OnNewDocument();
    // Empties the document, then reads it from the file through Serialize. On failure the
    // document is emptied again, the failure is reported and the result is FALSE.
    virtual BOOL OnOpenDocument(const char* lpszPathName);
    // Writes the document through Serialize into a new file beside the target and renames it
    // over the target once everything was written, so a failed save leaves the old file whole.
    virtual BOOL OnSaveDocument(const char* lpszPathName);

    // Tells the user that the file could not be opened, read or written, and why.
    virtual void ReportSaveLoadException(const char* lpszPathName, CException* e, BOOL bSaving,
                                         UINT nIDPDefault);

protected:
    // Reports the exception that ended an open or a save, then frees it. An exception raised by
    // the report itself is dropped, so a failure always ends in FALSE, never in a throw.
    void ReportAndDeleteException(const char* lpszPathName, CException* e, BOOL bSaving);

protected:
    CString m_strPathName;
    CString m_strTitle;
    BOOL m_bModified = FALSE;

    DECLARE_MESSAGE_MAP()
};
