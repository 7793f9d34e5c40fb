/*
 * Routes a command to its handler through a chain of message maps and hands wait-cursor calls to
 * the UI backend. The search starts at the map GetMessageMap returns and follows the base maps;
 * CCmdTarget's own map has no entries and a null base, which ends it.
 */
#include "platform/CmdTarget.h"

#include "platform/UiBackend.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP_ENTRY CCmdTarget::_messageEntries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
const AFX_MSGMAP CCmdTarget::messageMap = {&CCmdTarget::_GetBaseMessageMap,
                                           &CCmdTarget::_messageEntries[0]};

const AFX_MSGMAP* CCmdTarget::_GetBaseMessageMap() {
    return nullptr;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return &CCmdTarget::messageMap;
}

namespace pelmora {

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode,
                                            UINT nID) {
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* p = pMap->lpEntries; p->nSig != AfxSig_end; ++p) {
            // The first match wins, so a derived map's entry hides its base's. An entry from 1000
            // to 1005 takes ID 1003.
            if (p->nMessage == nMessage && p->nCode == nCode && nID >= p->nID && nID <= p->nLastID)
                return p;
        }
    }
    return nullptr;
}

} // namespace pelmora

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
    const AFX_MSGMAP_ENTRY* p =
        pelmora::AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, UINT(nCode), nID);
    if (!p)
        return FALSE;
    switch (p->nSig) {
    case AfxSig_vv:
        (this->*p->pfn)();
        return TRUE;
    // An entry with another signature counts as unhandled, and base maps are not tried after it.
    default:
        return FALSE;
    }
}

void CCmdTarget::BeginWaitCursor() {
    pelmora::AfxGetUiBackend().BeginWaitCursor();
}
void CCmdTarget::EndWaitCursor() {
    pelmora::AfxGetUiBackend().EndWaitCursor();
}
