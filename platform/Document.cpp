#include "platform/Document.h"

#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/UiBackend.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

void CDocument::SetPathName(const char* lpszPathName, BOOL) {
    CString s(lpszPathName);
    if (!s.IsEmpty() && s[0] != '/') {
        if (char* cwd = ::getcwd(nullptr, 0)) {
            // The system names the folder in UTF-8; the path is held in GBK, and turned back
            // into the system's name when the file is opened. A folder whose name does not
            // make that round trip (bytes that are not UTF-8) cannot be named in GBK: the
            // path stays relative to it, so that it still names the file in that folder.
            std::string sCwd(cwd);
            std::free(cwd);
            const std::optional<std::string> gbk = pelmora::Utf8ToGbk(sCwd);
            if (gbk && pelmora::AfxOsPath(gbk->c_str()) == sCwd)
                s = CString(*gbk) + "/" + s;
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
    // A save that copied over this file in place and was cut short left the whole new content
    // beside it: the user is told where, before the file is read as it is.
    const CString sInterrupted = pelmora::AfxInterruptedSave(lpszPathName);
    if (!sInterrupted.IsEmpty()) {
        AfxMessageBox(pelmora::AfxUtf8("文件“") + lpszPathName +
                          pelmora::AfxUtf8("”上次保存时被中断，可能不完整；保存的完整内容在“") +
                          sInterrupted + pelmora::AfxUtf8("”。"),
                      MB_ICONEXCLAMATION);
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
    CException* pFailure = pelmora::AfxTryAll([&] {
        CWaitCursor wait;
        pelmora::AfxSaveFile(lpszPathName, [&](CFile& file) {
            CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
            ar.m_pDocument = this;
            Serialize(ar);
            ar.Close();
        });
    });
    if (pFailure) {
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
