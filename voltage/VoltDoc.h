// CVoltDoc: the voltage-colour table the host paints with, and its binary file.
#pragma once

#include "module/Export.h"
#include "platform/Document.h"
#include "voltage/Voltage.h"

class PELMORA_API CVoltDoc : public CDocument {
    DECLARE_DYNCREATE(CVoltDoc)
public:
    CVoltDoc();
    ~CVoltDoc() override;

    // Writes or reads the voltage-colour file.
    void Serialize(CArchive& ar) override;
    // Frees every range; colours, countdown and switches stay.
    void DeleteContents() override;
    BOOL OnNewDocument() override;

    // Runs the voltage colour dialog over this document; 1 when it was closed with its Close
    // button after the user changed, saved or recoloured something.
    int ShowVoltages();
    // Saves to the document's path, or to the default file name when it has none.
    int SaveVoltDoc();
    static CString GetDefFileName();

    COLORREF GetDCColor();
    // The colour of the first range covering the voltage. Colour queries are single-threaded
    // by contract: a document and its ranges are used by one thread at a time (the query may
    // ask the user and open the editing dialog). A voltage no range covers may make
    // the document ask the user to enter it (while the countdown allows); else the default.
    // Defined below as well, so that a caller compiles the search into its own code.
    PELMORA_HOST_INLINE_BEGIN
    PELMORA_HOST_INLINE COLORREF GetVoltageColor(float fVoltage);
    PELMORA_HOST_INLINE_END
    int GetVoltageWidth(float fVoltage);
    int IsColorVolt();
    void SetColorVolt(int bColorVolt);
    int IsWarning();
    void SetWarning(int nWarning);

    // The magic number that opens the file.
    static const DWORD c_FileType;

    CVoltageArray m_voltages;
    COLORREF m_crDCColor = 0x0000FF;
    COLORREF m_crDefColor = 0xC0C0C0;
    // How many more times the user may be asked about a missing voltage; 0: never.
    int m_nWarning = 5;
    // FALSE while ShowVoltages has the dialog open, so nested queries do not ask again.
    BOOL m_bAskEnabled = TRUE;
    BOOL m_bColorVolt = TRUE;

protected:
    // TRUE while the missing-voltage question is up: a repaint behind the box queries again,
    // and that query must neither ask a second time nor move the countdown.
    BOOL m_bQuestionUp = FALSE;

private:
    // The question about a voltage no range covers, and its answer's colour. Kept out of the
    // query, which then runs without a stack frame of its own.
    [[gnu::cold, gnu::noinline]] COLORREF AskForMissing(float fVoltage);
    // The body of GetVoltageColor.
    COLORREF QueryColor(float fVoltage);

    DECLARE_MESSAGE_MAP()
};

// The colour query runs for every element a host paints, so its search is compiled into the
// caller: only a voltage that no range covers, with the question still to be asked, calls into
// the library. GetVoltageColor's definition here is for inlining only; the library's own
// out-of-line copy, which a call that is not inlined reaches, runs the same body.
inline COLORREF CVoltDoc::QueryColor(float fVoltage) {
    if (!m_bColorVolt)
        return 0;
    if (CVoltage* p = pelmora::voltage::FirstCovering(m_voltages, fVoltage))
        return p->m_crColor;
    if (m_nWarning != 0 && m_bAskEnabled && !m_bQuestionUp)
        return AskForMissing(fVoltage);
    return m_crDefColor;
}

#ifndef PELMORA_BUILDING_MODULE
PELMORA_HOST_INLINE_BEGIN
PELMORA_HOST_INLINE COLORREF CVoltDoc::GetVoltageColor(float fVoltage) {
    return QueryColor(fVoltage);
}
PELMORA_HOST_INLINE_END
#endif
