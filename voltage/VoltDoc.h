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
    COLORREF GetVoltageColor(float fVoltage);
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

    DECLARE_MESSAGE_MAP()
};
