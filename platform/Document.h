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
    // Writes the document through Serialize and reports a failure, leaving the document
    // modified. The save keeps the target's identity:
    // - Symbolic links at the end of the path are followed; the file they lead to is saved
    //   and the links stay links.
    // - A directory, a FIFO or device, and a file without any write permission (0444, say,
    //   even for a process that could override it) are refused before anything is written.
    // - The content goes first into a new file beside the real one, named
    //   ".NAME.pelmora-XXXXXX" (NAME cut so the whole fits the system's limit for a name,
    //   255 bytes), and is synced to disk there. A file of that name is never the document:
    //   it is what a save left when it was killed, and may be deleted.
    // - That file is renamed over the target, the folder synced, when it can carry the
    //   target's identity: the target has a single name, and the new file could be given the
    //   target's owner, group and mode (a privileged process keeps another user's owner).
    //   A new target gets the mode 0666 less the umask.
    // - Otherwise (several hard links, or an owner the process may not give) the synced
    //   content is copied over the target in place, after reserving the space for it, then
    //   the target is synced and the new file deleted; the target keeps its inode, links,
    //   owner and mode.
    // A failure before the rename, or before the in-place copy began, leaves the old file
    // whole and no new file behind. Should the in-place copy itself fail part-way (an I/O
    // error), the new file is kept beside the target with the whole new content.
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
