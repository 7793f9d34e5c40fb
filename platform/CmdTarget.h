// CCmdTarget and message maps. A message map is data: a table of entries (message, code,
// id range, handler signature, handler) and a link to the base class's map. Dispatch walks
// the table of the object's class, then its bases', and calls the first matching handler.
#pragma once

#include "platform/Object.h"

class CCmdTarget;
using AFX_PMSG = void (CCmdTarget::*)();

// Handler signatures.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_vv,  // void Handler()
    AfxSig_lwl, // LRESULT Handler(WPARAM, LPARAM)
};

inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT CN_COMMAND = 0;

// Notification codes of WM_COMMAND, in the high word of wParam.
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT LBN_SELCHANGE = 1;
inline constexpr UINT LBN_DBLCLK = 2;
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT EN_CHANGE = 0x0300;

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
private:                                                                                           \
    static const AFX_MSGMAP_ENTRY _messageEntries[];                                               \
                                                                                                   \
protected:                                                                                         \
    static const AFX_MSGMAP messageMap;                                                            \
    static const AFX_MSGMAP* _GetBaseMessageMap();                                                 \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::_GetBaseMessageMap() {                                             \
        return &baseClass::messageMap;                                                             \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return &theClass::messageMap;                                                              \
    }                                                                                              \
    const AFX_MSGMAP theClass::messageMap = {&theClass::_GetBaseMessageMap,                        \
                                             &theClass::_messageEntries[0]};                       \
    const AFX_MSGMAP_ENTRY theClass::_messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, AfxSig_end, nullptr }                                                            \
    }                                                                                              \
    ;

// The handler is named with its class: ON_COMMAND(IDC_ADD, CMyDialog::OnAdd).
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), AfxSig_vv, static_cast<AFX_PMSG>(&memberFxn)},

#define ON_BN_CLICKED(id, memberFxn)                                                               \
    {WM_COMMAND, BN_CLICKED, UINT(id), UINT(id), AfxSig_vv, static_cast<AFX_PMSG>(&memberFxn)},

#define ON_CONTROL(code, id, memberFxn)                                                            \
    {WM_COMMAND, UINT(code), UINT(id), UINT(id), AfxSig_vv, static_cast<AFX_PMSG>(&memberFxn)},

#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)

using AFX_PMSG_LWL = LRESULT (CCmdTarget::*)(WPARAM, LPARAM);

namespace pelmora {

// A handler of another signature is stored as the map's one pointer type and converted back
// to its own type (by its AfxSig) before it is called; the round trip keeps the pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
template <class T> AFX_PMSG AfxMsgHandler(LRESULT (T::*pfn)(WPARAM, LPARAM)) {
    return reinterpret_cast<AFX_PMSG>(static_cast<AFX_PMSG_LWL>(pfn));
}
inline AFX_PMSG_LWL AfxLwlHandler(AFX_PMSG pfn) {
    return reinterpret_cast<AFX_PMSG_LWL>(pfn);
}
#pragma GCC diagnostic pop

} // namespace pelmora

// Any message to LRESULT Handler(WPARAM, LPARAM), e.g. ON_MESSAGE(WM_USER + 5, CMyDlg::OnFive).
#define ON_MESSAGE(message, memberFxn)                                                             \
    {UINT(message), 0, 0, 0, AfxSig_lwl, pelmora::AfxMsgHandler(&memberFxn)},

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Delivers a command to the first handler in the message maps; FALSE when none handles it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

    // The wait cursor while a long operation runs (through the UI backend).
    void BeginWaitCursor();
    void EndWaitCursor();

protected:
    static const AFX_MSGMAP messageMap;
    static const AFX_MSGMAP* _GetBaseMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

private:
    static const AFX_MSGMAP_ENTRY _messageEntries[];
};

namespace pelmora {

// The first entry for the message, code and id in the map or its bases; nullptr when none.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode,
                                            UINT nID);

} // namespace pelmora
