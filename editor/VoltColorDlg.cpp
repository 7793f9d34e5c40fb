#include "editor/VoltColorDlg.h"

CVoltColorDlg::CVoltColorDlg(CVoltDoc* pDoc, CWnd* pParent)
    : CDialog(IDD_VOLTCOLOR, pParent), m_pDoc(pDoc) {}
