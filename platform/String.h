// CString: a byte string in code page 936 (GBK), as the library shows it to users.
#pragma once

#include "platform/Types.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* psz) : m_s(psz ? psz : "") {}
    CString(const char* pch, int nLength) : m_s(pch, nLength > 0 ? size_t(nLength) : 0) {}
    CString(char ch, int nRepeat = 1) : m_s(nRepeat > 0 ? size_t(nRepeat) : 0, ch) {}
    explicit CString(std::string s) : m_s(std::move(s)) {}

    int GetLength() const { return static_cast<int>(m_s.size()); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int nIndex) const { return m_s.at(size_t(nIndex)); }
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch) { m_s.at(size_t(nIndex)) = ch; }

    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& Str() const { return m_s; }

    CString& operator=(const char* psz) {
        m_s = psz ? psz : "";
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char* psz) {
        m_s += psz ? psz : "";
        return *this;
    }
    CString& operator+=(char ch) {
        m_s += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) {
        return CString(a.m_s + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b) {
        return CString((a ? a : "") + b.m_s);
    }

    // Byte-wise comparison, like strcmp: negative, zero or positive.
    int Compare(const char* psz) const;
    // Comparison with ASCII letters folded to one case.
    int CompareNoCase(const char* psz) const;
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;
    int Find(char ch) const;
    int Find(const char* pszSub) const;

    // Upper- and lower-cases the ASCII letters only, byte by byte, as the C locale does.
    void MakeUpper();
    void MakeLower();
    void TrimLeft();
    void TrimRight();

    // printf formatting with the C rules. Pass strings as const char*, never a CString.
    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    // Formats with a string from the module chain's string table as the format.
    void Format(UINT nFormatID, ...);
    void FormatV(const char* pszFormat, va_list args);

    // Loads string nID from the module chain (the host's modules first, the framework last).
    BOOL LoadString(UINT nID);

    // Direct access for C-style filling: at least nMinBufLength bytes plus a terminator.
    char* GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    std::string m_s;
};

namespace pelmora {

// A UTF-8 text of the library's source as the GBK string the library shows.
CString AfxUtf8(const char* lpszUtf8);
// A GBK string as UTF-8 for display, with U+FFFD for bytes that do not convert.
std::string AfxToUtf8(const CString& s);

} // namespace pelmora
