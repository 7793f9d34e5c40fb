/*
 * Answers questions about an object's class and creates objects from class names. Kinship follows
 * the base-class functions upwards from one descriptor to the next, while names are looked up
 * through the module chain.
 */
#include "platform/Object.h"

#include "platform/Module.h"

#include <cstring>

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const {
    return RUNTIME_CLASS(CObject);
}

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() const {
    if (!m_pfnCreateObject)
        return nullptr;
    return m_pfnCreateObject();
}

// Descriptors are compared by address, not by name. A class counts as derived from itself, and the
// walk ends at CObject, whose base function is null.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* p = this; p;
         p = p->m_pfnGetBaseClass ? p->m_pfnGetBaseClass() : nullptr)
        if (p == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName) {
    if (!lpszClassName)
        return nullptr;
    CRuntimeClass* pFound = nullptr;
    pelmora::AfxForEachClass([&](const CRuntimeClass* pClass) {
        // The first match is kept because the walk cannot be stopped, so the newest module's class
        // wins.
        if (!pFound && std::strcmp(pClass->m_lpszClassName, lpszClassName) == 0)
            pFound = const_cast<CRuntimeClass*>(pClass);
    });
    return pFound;
}

CObject* CRuntimeClass::CreateObject(const char* lpszClassName) {
    CRuntimeClass* pClass = FromName(lpszClassName);
    return pClass ? pClass->CreateObject() : nullptr;
}
