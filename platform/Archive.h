// CArchive: a buffered stream of little-endian values over a CFile, storing or loading.
// Reading past the end of the data raises CArchiveException::endOfFile.
#pragma once

#include "platform/Exception.h"
#include "platform/Types.h"

#include <vector>

class CFile;
class CDocument;

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Flushes a storing archive that was not closed, unless told not to; never raises.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();
    // Drops buffered data without writing it.
    void Abort();

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(short n) { return *this << WORD(n); }
    CArchive& operator<<(LONG l);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(short& n);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);

    CDocument* m_pDocument = nullptr;

private:
    void FillBuffer(UINT nBytesNeeded);
    // Reads exactly n bytes or raises endOfFile.
    void ReadExact(void* p, UINT n);

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buf;
    UINT m_nCur = 0; // next byte to hand out (loading) or to fill (storing)
    UINT m_nMax = 0; // bytes valid in the buffer while loading
    BOOL m_bClosed = FALSE;
};
