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
    AfxSig_vv, // void Handler()
};

inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT CN_COMMAND = 0;
inline constexpr UINT BN_CLICKED = 0;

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
