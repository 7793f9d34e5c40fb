#include "symbols/Figure.h"
#include "symbols/FigureRegistry_p.h"

#include <new>

// c_shapes and c_sPathName are defined in module/Module.cpp, with the rest of the module's
// static state, so that their order against the module record is fixed.

CFigureHeader::CFigureHeader()
    : m_wType(0), m_wParam(0), m_fLower(0.0f), m_fUpper(0.0f), m_crColor(0), m_nFocus(0) {}

CFigureHeader::CFigureHeader(const CFigureHeader& src) = default;

CFigureHeader& CFigureHeader::operator=(const CFigureHeader& src) = default;

CFigureHeader::~CFigureHeader() = default;

CFigure::CFigure(WORD wType, const char* lpszName, CRect& rcFigure, int nFocus)
    : m_pFocus(nullptr), m_nFocusSize(0) {
    m_wType = wType;
    m_sBlockName = lpszName;
    m_rcFigure = rcFigure;
    m_crColor = 0x00FF0000;
    m_nFocus = nFocus;
    if (nFocus > 0) {
        try {
            m_pFocus = new CPoint[size_t(nFocus)];
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
        m_nFocusSize = nFocus;
    }
    m_wParam = 0;
    m_fLower = 0.0f;
    m_fUpper = 0.0f;
    try {
        pelmora::figure::FigureRegistry::Enter(this);
    } catch (...) {
        // The destructor does not run for a figure whose constructor fails.
        delete[] m_pFocus;
        throw;
    }
}

CFigure::~CFigure() {
    m_data.RemoveAll();
    delete[] m_pFocus;
}

CDWordArray* CFigure::GetData() {
    return &m_data;
}

CString CFigure::GetBlockName() {
    return m_sBlockName;
}

CRect CFigure::GetFigureRect() {
    return m_rcFigure;
}

void CFigure::SetFocusPoint(int nIndex, int x, int y) {
    if (nIndex < 0 || nIndex >= m_nFocus || nIndex >= m_nFocusSize)
        return;
    m_pFocus[nIndex] = CPoint(x, y);
}

CPoint& CFigure::GetFocus(int nIndex) {
    // m_nFocus is public and may claim more points than were allocated; only the allocated
    // ones are ever read.
    int nCount = m_nFocus < m_nFocusSize ? m_nFocus : m_nFocusSize;
    if (nCount <= 0 || !m_pFocus) {
        m_ptNone = CPoint(0, 0);
        return m_ptNone;
    }
    if (nIndex >= nCount)
        nIndex = nCount - 1;
    if (nIndex < 0)
        nIndex = 0;
    return m_pFocus[nIndex];
}

void CFigure::RemoveAllFigures() {
    pelmora::figure::FigureRegistry::RemoveAll();
}

int CFigure::GetFigureCount() {
    return pelmora::figure::FigureRegistry::Count();
}

CString CFigure::GetFileName() {
    return c_sPathName;
}

void CFigure::SetFileName(const char* lpszPathName) {
    c_sPathName = lpszPathName;
}

const char CFigure::c_szDefFileName[] = "Figure.TXT";

CString CFigure::GetDefFileName() {
    return CString(c_szDefFileName);
}
