/*
 * Implements the byte string on top of std::string, with lengths and positions counted in bytes,
 * so a double-byte GBK character takes two. Null text arguments are mostly read as empty, and
 * out-of-range counts are clamped. Both Format overloads end in FormatV, and the one taking an ID
 * first fetches its format from the module chain through LoadString.
 */
#include "platform/String.h"

#include "platform/CLocale.h"
#include "platform/Gbk.h"
#include "platform/Module.h"

#include <cstdio>
#include <cstring>

namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// A fixed set instead of isspace, so the host's locale has no say and negative char values do no
// harm.
bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int CString::Compare(const char* psz) const {
    return std::strcmp(m_s.c_str(), psz ? psz : "");
}

// Bytes are compared as unsigned, so those from 0x80 up sort after ASCII. "ABC" against "abd"
// stops at 'c' - 'd' and returns -1.
int CString::CompareNoCase(const char* psz) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(FoldAscii(char(*a)));
        unsigned char cb = static_cast<unsigned char>(FoldAscii(char(*b)));
        if (ca != cb || ca == 0)
            return int(ca) - int(cb);
    }
}

CString CString::Left(int nCount) const {
    if (nCount <= 0)
        return {};
    return CString(m_s.substr(0, size_t(nCount)));
}

CString CString::Mid(int nFirst) const {
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const {
    // A negative start moves to 0 without shortening the count: Mid(-2, 3) of "abcdef" is "abc".
    if (nFirst < 0)
        nFirst = 0;
    if (nFirst >= GetLength() || nCount <= 0)
        return {};
    return CString(m_s.substr(size_t(nFirst), size_t(nCount)));
}

CString CString::Right(int nCount) const {
    if (nCount <= 0)
        return {};
    // Without this check the subtraction below would wrap around for a count beyond the length.
    if (nCount >= GetLength())
        return *this;
    return CString(m_s.substr(m_s.size() - size_t(nCount)));
}

int CString::Find(char ch) const {
    size_t n = m_s.find(ch);
    return n == std::string::npos ? -1 : int(n);
}

int CString::Find(const char* pszSub) const {
    // A null or empty substring is found at position 0.
    size_t n = m_s.find(pszSub ? pszSub : "");
    return n == std::string::npos ? -1 : int(n);
}

void CString::MakeUpper() {
    for (char& c : m_s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
}

void CString::MakeLower() {
    for (char& c : m_s)
        c = FoldAscii(c);
}

void CString::TrimLeft() {
    size_t n = 0;
    while (n < m_s.size() && IsAsciiSpace(m_s[n]))
        ++n;
    m_s.erase(0, n);
}

void CString::TrimRight() {
    while (!m_s.empty() && IsAsciiSpace(m_s.back()))
        m_s.pop_back();
}

void CString::FormatV(const char* pszFormat, va_list args) {
    // "%g" and "%f" always write a decimal point, whatever locale the host set.
    pelmora::CLocaleScope cLocale;
    va_list copy;
    // The first vsnprintf uses up its list, so it gets a copy and the original remains for the
    // second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, pszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    // n leaves out the terminator: 255 bytes still fit the small buffer, 256 take the second pass.
    if (size_t(n) < sizeof small) {
        m_s.assign(small, size_t(n));
        return;
    }
    // The result is built apart from m_s, so an argument may point into this very string. The
    // extra byte holds the terminator and is cut off afterwards.
    std::string s(size_t(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), pszFormat, args);
    s.resize(size_t(n));
    m_s = std::move(s);
}

void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::Format(UINT nFormatID, ...) {
    CString sFormat;
    // An unknown ID leaves the format empty, and the result is then empty as well.
    sFormat.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(sFormat, args);
    va_end(args);
}

BOOL CString::LoadString(UINT nID) {
    const CString* p = pelmora::AfxFindString(nID);
    if (!p) {
        m_s.clear();
        return FALSE;
    }
    // The text is copied, so it outlives the module it came from.
    m_s = p->m_s;
    return TRUE;
}

char* CString::GetBuffer(int nMinBufLength) {
    // The string grows but is not cut here, so its length is provisional until ReleaseBuffer sets
    // it.
    if (nMinBufLength > GetLength())
        m_s.resize(size_t(nMinBufLength));
    return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength) {
    // A negative length means up to the first zero byte, so the caller must have written a
    // terminator.
    if (nNewLength < 0)
        nNewLength = int(std::strlen(m_s.c_str()));
    m_s.resize(size_t(nNewLength));
}

namespace pelmora {

CString AfxUtf8(const char* lpszUtf8) {
    std::string_view in(lpszUtf8 ? lpszUtf8 : "");
    // Text with no GBK form is kept as its original UTF-8 bytes.
    return CString(Utf8ToGbk(in).value_or(std::string(in)));
}

std::string AfxToUtf8(const CString& s) {
    return GbkToUtf8Lossy(s.Str());
}

} // namespace pelmora
