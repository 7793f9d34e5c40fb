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
    // Stores the path made absolute against the current directory, and the title from it. In a
    // folder whose name is not UTF-8, which GBK cannot hold, the path stays as given.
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
    // document is emptied again, the failure is reported and the result is FALSE. A copy that
    // a save cut short left beside the file (pelmora::AfxInterruptedSave) is named to the user
    // first.
    virtual BOOL OnOpenDocument(const char* lpszPathName);
    // Writes the document through Serialize and reports a failure, leaving the document
    // modified. The file is saved by pelmora::AfxSaveFile, which keeps the target's identity
    // and leaves it whole on a failure; a save over the file in place that was cut short
    // leaves the whole new content in a copy beside it, which OnOpenDocument then names.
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
