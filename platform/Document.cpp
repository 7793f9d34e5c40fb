#include "platform/Document.h"

#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/UiBackend.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Creates an empty file beside the target, with the mode that the target has (or that a new
// file would get), and returns its name. FALSE with the cause in pError on failure.
BOOL CreateFileBeside(const char* lpszTarget, CString& strTemp, CFileException* pError) {
    std::string target = pelmora::AfxOsPath(lpszTarget);
    std::string name = target + ".XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        pError->SetOsError(errno, lpszTarget);
        return FALSE;
    }
    struct stat st;
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    // Back to the library's GBK, which the file layer converts again when it opens the file.
    strTemp = CString(pelmora::Utf8ToGbk(name).value_or(name));
    return TRUE;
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
    CString strTemp;
    CFile file;
    if (!CreateFileBeside(lpszPathName, strTemp, &fe) ||
        !file.Open(strTemp, CFile::modeWrite | CFile::shareExclusive, &fe)) {
        if (!strTemp.IsEmpty())
            ::unlink(pelmora::AfxOsPath(strTemp).c_str());
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    CException* pFailure = pelmora::AfxTryAll([&] {
        CWaitCursor wait;
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
        file.Flush();
        file.Close();
        CFile::Rename(strTemp, lpszPathName);
    });
    if (pFailure) {
        file.Abort();
        ::unlink(pelmora::AfxOsPath(strTemp).c_str());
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
