// CVoltColorDlg: the voltage colour dialog (template 281) over one document's own table.
#pragma once

#include "editor/VoltageListBox.h"
#include "module/Resource_p.h"
#include "platform/ColorPicker.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

class CVoltage;
class CVoltageArray;
class CVoltDoc;

// Adds, edits and deletes ranges in the document's own array (no copy), so each change takes
// effect at once and marks the document modified. The two colours wait in their pickers until
// Close (or Save). New and edited ranges may not overlap another range, and widths may not grow
// from one row to the row below it.
class CVoltColorDlg : public CDialog {
public:
    enum { IDD = IDD_VOLTCOLOR };

    explicit CVoltColorDlg(CVoltDoc* pDoc, CWnd* pParent = nullptr);

    CStatic m_stColorHeader;
    CCJColorPicker m_btnDefColor;
    CCJColorPicker m_btnDCColor;
    CVoltageListBox m_lbVoltages;
    CVoltDoc* m_pDoc;
    CVoltageArray* m_pVoltages;
    // FALSE from initialisation until the first change bookkeeping, TRUE from then on.
    BOOL m_bChanged = FALSE;
    // TRUE while the last change bookkeeping was a successful save: the document then holds
    // what its file holds.
    BOOL m_bSaved = FALSE;

    // Runs the range dialog for one range; TRUE when the range took the values entered (they
    // passed the range dialog's check and overlap no other range).
    BOOL EditVoltage(CVoltage* pVoltage, BOOL bAdd);
    // Holds the width of row nIndex between the widths of the rows above and below it; TRUE
    // when it was in order, FALSE when it was changed (with a notice).
    BOOL CheckWidth(int nIndex, int* pWidth);
    // Records a change: the document's modified flag and the Save button follow bModified.
    void SetModified(BOOL bModified);
    void RedrawVoltage(int nIndex);
    // Ends the colour header over the rows, short of the scroll bar while one shows.
    void AdjustColorHeader();

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnAddVoltage();
    void OnDeleteVoltage();
    void OnEditVoltage();
    void OnSaveVoltages();
    void OnWarning();

    DECLARE_MESSAGE_MAP()

private:
    CVoltage* RowVoltage(int nIndex);
    // Adds the range as a row; its index in the sorted list, negative when refused.
    int AddRow(CVoltage* pVoltage);
    void ShowWidthNotice(UINT nIDFirstLine);
};
