/*
 * Moves values and byte blocks between a caller and a CFile through one buffer. The storing
 * operators use Write, which flushes whenever the buffer is full; the loading operators use
 * ReadExact, which refills through FillBuffer and raises on a short file, where Read just returns
 * a smaller count. m_nCur is the position in both modes. Stored bytes may stay in the buffer until
 * Flush, Close or the destructor sends them on.
 */
#include "platform/Archive.h"

#include "platform/File.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the archive writes the host's byte order as the file's little-endian order");

// The floor of 128 bytes leaves room for the widest value, 8 bytes, so a ReadExact from an
// operator fits in one buffer.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode), m_buf(size_t(nBufSize < 128 ? 128 : nBufSize)) {}

CArchive::~CArchive() {
    if (m_bClosed || !m_pFile)
        return;
    // A CException must not escape a destructor, so a failed last write is lost here; call Close
    // first to see it.
    if (IsStoring() && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

void CArchive::FillBuffer(UINT nBytesNeeded) {
    // Keep what is left, then top the buffer up from the file.
    UINT nLeft = m_nMax - m_nCur;
    std::memmove(m_buf.data(), m_buf.data() + m_nCur, nLeft);
    m_nCur = 0;
    m_nMax = nLeft;
    // Read may deliver less than asked, so this repeats until the need is met or the file ends. It
    // asks for all the free room: with 2 bytes left in a 128-byte buffer, 126.
    while (m_nMax < nBytesNeeded) {
        UINT n = m_pFile->Read(m_buf.data() + m_nMax, UINT(m_buf.size()) - m_nMax);
        if (n == 0)
            break;
        m_nMax += n;
    }
}

void CArchive::ReadExact(void* p, UINT n) {
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_pFile->GetFilePath());
    if (m_nMax - m_nCur < n)
        FillBuffer(n);
    // With 3 bytes left and 4 needed this raises before the copy, so the caller's value and m_nCur
    // stay as they were.
    if (m_nMax - m_nCur < n)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath());
    std::memcpy(p, m_buf.data() + m_nCur, n);
    m_nCur += n;
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
    BYTE* p = static_cast<BYTE*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nMax) {
        if (m_nCur == m_nMax) {
            FillBuffer(1);
            if (m_nCur == m_nMax)
                break;
        }
        UINT n = std::min(nMax - nDone, m_nMax - m_nCur);
        std::memcpy(p + nDone, m_buf.data() + m_nCur, n);
        m_nCur += n;
        nDone += n;
    }
    return nDone;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly, m_pFile->GetFilePath());
    const BYTE* p = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        if (m_nCur == m_buf.size())
            Flush();
        // At position 4090 of 4096, a 10-byte block is split: 6 bytes, a flush, then 4.
        UINT n = std::min(nMax, UINT(m_buf.size()) - m_nCur);
        std::memcpy(m_buf.data() + m_nCur, p, n);
        m_nCur += n;
        p += n;
        nMax -= n;
    }
}

void CArchive::Flush() {
    if (IsStoring()) {
        if (m_nCur > 0) {
            UINT n = m_nCur;
            // Reset before the write, so that if it raises, the destructor does not send the same
            // bytes again.
            m_nCur = 0;
            m_pFile->Write(m_buf.data(), n);
        }
        return;
    }
    m_nCur = m_nMax = 0;
}

void CArchive::Close() {
    if (m_bClosed)
        return;
    if (IsStoring())
        Flush();
    m_bClosed = TRUE;
}

void CArchive::Abort() {
    m_nCur = m_nMax = 0;
    m_bClosed = TRUE;
}

CArchive& CArchive::operator<<(BYTE by) {
    Write(&by, 1);
    return *this;
}
CArchive& CArchive::operator<<(WORD w) {
    Write(&w, 2);
    return *this;
}
CArchive& CArchive::operator<<(LONG l) {
    Write(&l, 4);
    return *this;
}
CArchive& CArchive::operator<<(DWORD dw) {
    Write(&dw, 4);
    return *this;
}
CArchive& CArchive::operator<<(float f) {
    Write(&f, 4);
    return *this;
}
CArchive& CArchive::operator<<(double d) {
    Write(&d, 8);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& by) {
    ReadExact(&by, 1);
    return *this;
}
CArchive& CArchive::operator>>(WORD& w) {
    ReadExact(&w, 2);
    return *this;
}
CArchive& CArchive::operator>>(short& n) {
    ReadExact(&n, 2);
    return *this;
}
CArchive& CArchive::operator>>(LONG& l) {
    ReadExact(&l, 4);
    return *this;
}
CArchive& CArchive::operator>>(DWORD& dw) {
    ReadExact(&dw, 4);
    return *this;
}
CArchive& CArchive::operator>>(float& f) {
    ReadExact(&f, 4);
    return *this;
}
CArchive& CArchive::operator>>(double& d) {
    ReadExact(&d, 8);
    return *this;
}
