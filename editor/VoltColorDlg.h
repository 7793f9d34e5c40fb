// CVoltColorDlg: the voltage colour dialog (template 281) over one document's own table.
#pragma once

#include "module/Resource.h"
#include "platform/Dialog.h"

class CVoltDoc;

class CVoltColorDlg : public CDialog {
public:
    enum { IDD = IDD_VOLTCOLOR };

    explicit CVoltColorDlg(CVoltDoc* pDoc, CWnd* pParent = nullptr);

    CVoltDoc* m_pDoc;
    // TRUE once the user changed, saved or recoloured anything during the run.
    BOOL m_bChanged = FALSE;
};
