/*
 * Defines the arrays' run-time classes and their shared growth-failure countdown.
 */
#include "platform/Array.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_DYNAMIC(CDWordArray, CObject)

namespace pelmora {

int g_nFailGrowth = 0;

void AfxFailNthGrowth(int n) {
    g_nFailGrowth = n > 0 ? n : 0;
}

// Armed with 2, the first growth passes, the second fails and disarms it.
bool AfxGrowthFails() {
    return g_nFailGrowth > 0 && --g_nFailGrowth == 0;
}

} // namespace pelmora
