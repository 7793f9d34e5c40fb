#include "voltage/VoltDoc.h"

#include "editor/VoltColorDlg.h"
#include "module/Resource.h"
#include "platform/UiBackend.h"

#include <memory>

IMPLEMENT_DYNCREATE(CVoltDoc, CDocument)

BEGIN_MESSAGE_MAP(CVoltDoc, CDocument)
END_MESSAGE_MAP()

const DWORD CVoltDoc::c_FileType = 0xBD981217;

CVoltDoc::CVoltDoc() = default;

CVoltDoc::~CVoltDoc() = default; // the array frees the ranges

void CVoltDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << c_FileType << DWORD(m_crDCColor) << DWORD(m_crDefColor)
           << DWORD(m_voltages.GetSize());
        for (int i = 0; i < m_voltages.GetSize(); ++i)
            m_voltages.GetVoltage(i)->Serialize(ar);
        return;
    }
    DWORD dwMagic;
    ar >> dwMagic;
    if (dwMagic != c_FileType) {
        AfxMessageBox(IDP_VOLTFILE_FORMAT, MB_OK | MB_ICONINFORMATION, UINT(-1));
        return;
    }
    // The colours are taken only once every range has been read, so that a file cut short
    // leaves the document's colours as they were.
    DWORD crDCColor, crDefColor, dwCount;
    ar >> crDCColor >> crDefColor >> dwCount;
    // Records are read one at a time until the count or the data ends; the count itself is
    // never used to reserve memory.
    for (DWORD i = 0; i < dwCount; ++i) {
        auto pVoltage = std::make_unique<CVoltage>();
        pVoltage->Serialize(ar);
        m_voltages.SetAtGrow(m_voltages.GetSize(), pVoltage.get());
        pVoltage.release();
    }
    m_crDCColor = crDCColor;
    m_crDefColor = crDefColor;
}

void CVoltDoc::DeleteContents() {
    for (int i = 0; i < m_voltages.GetSize(); ++i)
        delete m_voltages.GetVoltage(i);
    m_voltages.SetSize(0);
    CDocument::DeleteContents();
}

BOOL CVoltDoc::OnNewDocument() {
    return CDocument::OnNewDocument() ? 1 : 0;
}

int CVoltDoc::ShowVoltages() {
    CVoltColorDlg dlg(this, nullptr);
    // While the dialog is open the host keeps painting, and its colour queries must not ask
    // again. The flag comes back however the run ends, an exception out of it included.
    struct AskingPaused {
        BOOL& bAskEnabled;
        explicit AskingPaused(BOOL& b) : bAskEnabled(b) { bAskEnabled = FALSE; }
        ~AskingPaused() { bAskEnabled = TRUE; }
        AskingPaused(const AskingPaused&) = delete;
        AskingPaused& operator=(const AskingPaused&) = delete;
    } paused(m_bAskEnabled);
    if (dlg.DoModal() == IDOK && dlg.m_bChanged) {
        SetModifiedFlag(TRUE);
        return 1;
    }
    return 0;
}

int CVoltDoc::SaveVoltDoc() {
    CString sPath = GetPathName();
    if (sPath.IsEmpty())
        sPath = GetDefFileName();
    return OnSaveDocument(sPath);
}

CString CVoltDoc::GetDefFileName() {
    return CString("Pelmora.Fig");
}

COLORREF CVoltDoc::GetDCColor() {
    return m_bColorVolt ? m_crDCColor : 0;
}

COLORREF CVoltDoc::GetVoltageColor(float fVoltage) {
    if (!m_bColorVolt)
        return 0;
    if (CVoltage* p = pelmora::voltage::FirstCovering(m_voltages, fVoltage))
        return p->m_crColor;
    if (m_nWarning != 0 && m_bAskEnabled && !m_bQuestionUp)
        return AskForMissing(fVoltage);
    return m_crDefColor;
}

COLORREF CVoltDoc::AskForMissing(float fVoltage) {
    CString sQuestion;
    sQuestion.Format(IDP_VOLT_MISSING, double(fVoltage));
    int nAnswer;
    {
        struct QuestionUp {
            BOOL& bUp;
            explicit QuestionUp(BOOL& b) : bUp(b) { bUp = TRUE; }
            ~QuestionUp() { bUp = FALSE; }
            QuestionUp(const QuestionUp&) = delete;
            QuestionUp& operator=(const QuestionUp&) = delete;
        } up(m_bQuestionUp);
        nAnswer = AfxMessageBox(sQuestion, MB_YESNO | MB_ICONQUESTION);
    }
    // Lowered whatever the answer; a negative countdown keeps going down, and wraps rather
    // than overflowing.
    m_nWarning = int(unsigned(m_nWarning) - 1u);
    if (nAnswer == IDYES && ShowVoltages()) {
        if (CVoltage* p = m_voltages.FindVoltage(fVoltage))
            return p->m_crColor;
    }
    return m_crDefColor;
}

int CVoltDoc::GetVoltageWidth(float fVoltage) {
    CVoltage* p = m_voltages.FindVoltage(fVoltage);
    return p ? p->m_nWidth : g_nDefWidth;
}

int CVoltDoc::IsColorVolt() {
    return m_bColorVolt;
}
void CVoltDoc::SetColorVolt(int bColorVolt) {
    m_bColorVolt = bColorVolt;
}
int CVoltDoc::IsWarning() {
    return m_nWarning;
}
void CVoltDoc::SetWarning(int nWarning) {
    m_nWarning = nWarning;
}
