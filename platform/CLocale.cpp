/*
 * Parses numbers with the locale passed explicitly, so the thread's own locale stays untouched;
 * null text gives 0.
 */
#include "platform/CLocale.h"

#include <cstdlib>

namespace pelmora {

locale_t AfxCLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

double AfxAtof(const char* psz) {
    return psz ? strtod_l(psz, nullptr, AfxCLocale()) : 0.0;
}

float AfxStrtof(const char* psz) {
    return psz ? strtof_l(psz, nullptr, AfxCLocale()) : 0.0f;
}

} // namespace pelmora
