#include "voltage/VoltDoc.h"

#include "editor/VoltColorDlg.h"
#include "module/Resource_p.h"
#include "platform/UiBackend.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Holds a flag at one value for its lifetime and gives it the other back however the scope
// ends, an exception included.
class ScopedFlag {
public:
    ScopedFlag(BOOL& bFlag, BOOL bWhile) : m_bFlag(bFlag), m_bAfter(!bWhile) { m_bFlag = bWhile; }
    ~ScopedFlag() { m_bFlag = m_bAfter; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    BOOL& m_bFlag;
    BOOL m_bAfter;
};

// What the document shows a host: both colours and every range's fields, in array order.
// Limits compare by their bits, so that a NaN limit equals itself.
std::vector<DWORD> Snapshot(const CVoltDoc& doc) {
    std::vector<DWORD> v{doc.m_crDCColor, doc.m_crDefColor};
    for (int i = 0; i < doc.m_voltages.GetSize(); ++i) {
        const CVoltage* p = static_cast<const CVoltage*>(doc.m_voltages.GetAt(i));
        if (!p) {
            v.push_back(DWORD(-1));
            continue;
        }
        DWORD dwUpper, dwLower;
        std::memcpy(&dwUpper, &p->m_fUpper, sizeof dwUpper);
        std::memcpy(&dwLower, &p->m_fLower, sizeof dwLower);
        v.insert(v.end(), {dwUpper, dwLower, p->m_crColor, DWORD(p->m_nWidth)});
    }
    return v;
}

} // namespace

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
    const std::vector<DWORD> before = Snapshot(*this);
    // While the dialog is open the host keeps painting, and its colour queries must not ask
    // again.
    ScopedFlag paused(m_bAskEnabled, FALSE);
    const bool bClosed = dlg.DoModal() == IDOK;
    // A change is reported when the run was closed after one, and whenever it leaves the
    // colours or the table other than it found them, however it ended: after Save and Esc the
    // document holds the colours that Save took from the pickers, and the host must repaint.
    if (!(bClosed && dlg.m_bChanged) && Snapshot(*this) == before)
        return 0;
    // A run whose last change was a successful save leaves the document as its file holds it.
    if (!dlg.m_bSaved)
        SetModifiedFlag(TRUE);
    return 1;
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
    return QueryColor(fVoltage);
}

COLORREF CVoltDoc::AskForMissing(float fVoltage) {
    CString sQuestion;
    sQuestion.Format(IDP_VOLT_MISSING, double(fVoltage));
    int nAnswer;
    {
        ScopedFlag up(m_bQuestionUp, TRUE);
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
