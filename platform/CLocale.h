// Number conversions in the "C" locale, whatever locale the host process has set: a host
// that calls setlocale(LC_ALL, "") (as GUI toolkits do) must not turn "13.8" into "13,8" in a
// dialog or make "0.7" read as 0 from a file.
#pragma once

#include <locale.h>

namespace pelmora {

// The "C" locale, made once for the process.
locale_t AfxCLocale();

// Switches the calling thread to the "C" locale for the object's lifetime.
class CLocaleScope {
public:
    CLocaleScope() : m_previous(uselocale(AfxCLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

// atof: leading white space skipped, the longest numeric prefix converted, 0 for none.
double AfxAtof(const char* psz);
// The same prefix read straight to single precision; out-of-range values become infinities.
float AfxStrtof(const char* psz);

} // namespace pelmora
