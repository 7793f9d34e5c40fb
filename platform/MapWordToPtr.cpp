/*
 * Maps 16-bit keys to pointers through hash buckets that chain nodes. Nodes come from blocks the
 * map owns and return to a free list on removal, so a block is released only by RemoveAll or
 * destruction. The table is built on the first insertion unless InitHashTable came earlier. Each
 * change of table size must renew the inverse that Bucket multiplies by, or lookups would search
 * the wrong chains.
 */
#include "platform/MapWordToPtr.h"

#include "platform/Exception.h"

#include <new>
#include <utility>

IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

namespace {
constexpr UINT kInitialHashSize = 17;
}

CMapWordToPtr::CMapWordToPtr(int nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CMapWordToPtr::~CMapWordToPtr() = default;

void CMapWordToPtr::NewTable(UINT nSize) {
    m_buckets.assign(nSize, nullptr);
    // This is 2^64 / nSize rounded up; for nSize 1 it wraps to 0, which still gives bucket 0.
    // nSize must not be 0.
    m_nInverse = ~0ULL / nSize + 1;
    ++m_nGeneration;
}

void CMapWordToPtr::InitHashTable(UINT nHashSize, BOOL) {
    if (m_nCount == 0) {
        NewTable(nHashSize ? nHashSize : kInitialHashSize);
        return;
    }
    Rehash(nHashSize ? nHashSize : kInitialHashSize);
}

CMapWordToPtr::Node* CMapWordToPtr::NewNode() {
    if (!m_pFree) {
        try {
            m_blocks.push_back(std::make_unique<Node[]>(size_t(m_nBlockSize)));
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
        Node* pBlock = m_blocks.back().get();
        // Linking from the back makes the free list hand out the block's nodes in ascending order.
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            pBlock[i].pNext = m_pFree;
            m_pFree = &pBlock[i];
        }
    }
    Node* p = m_pFree;
    m_pFree = p->pNext;
    return p;
}

void CMapWordToPtr::Rehash(UINT nNewSize) {
    std::vector<Node*> old;
    try {
        // The new vector is built before the exchange, so a failed allocation leaves the old table
        // intact.
        old = std::exchange(m_buckets, std::vector<Node*>(nNewSize, nullptr));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    m_nInverse = ~0ULL / nNewSize + 1;
    ++m_nGeneration;
    for (Node* p : old) {
        while (p) {
            // Saved first, because relinking overwrites pNext. Nodes never move, so references to
            // their values survive.
            Node* pNext = p->pNext;
            UINT b = Bucket(p->key);
            p->pNext = m_buckets[b];
            m_buckets[b] = p;
            p = pNext;
        }
    }
}

void*& CMapWordToPtr::operator[](WORD key) {
    if (m_buckets.empty())
        InitHashTable(kInitialHashSize);
    if (Node* p = Find(key)) {
        // The caller may write a new value through the reference.
        ++m_nGeneration;
        return p->value;
    }
    // Keep chains short: at most two keys per bucket on average, so a lookup stays constant time.
    if (UINT(m_nCount) >= 2 * m_buckets.size())
        Rehash(UINT(m_buckets.size()) * 2 + 1);
    Node* p = NewNode();
    UINT b = Bucket(key);
    p->key = key;
    p->value = nullptr;
    p->pNext = m_buckets[b];
    m_buckets[b] = p;
    ++m_nCount;
    ++m_nGeneration;
    return p->value;
}

BOOL CMapWordToPtr::RemoveKey(WORD key) {
    if (m_buckets.empty())
        return FALSE;
    // Walking the links rather than the nodes lets a chain's head be unlinked like any other node.
    for (Node** pp = &m_buckets[Bucket(key)]; *pp; pp = &(*pp)->pNext) {
        if ((*pp)->key == key) {
            Node* p = *pp;
            *pp = p->pNext;
            p->pNext = m_pFree;
            m_pFree = p;
            --m_nCount;
            ++m_nGeneration;
            return TRUE;
        }
    }
    return FALSE;
}

void CMapWordToPtr::RemoveAll() {
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    m_blocks.clear();
    m_pFree = nullptr;
    m_nCount = 0;
    m_nInverse = 0;
    ++m_nGeneration;
}

POSITION CMapWordToPtr::GetStartPosition() const {
    for (Node* p : m_buckets)
        if (p)
            return reinterpret_cast<POSITION>(p);
    return nullptr;
}

// The position must not be null. The successor is found before returning, so the caller may remove
// the returned key and continue.
void CMapWordToPtr::GetNextAssoc(POSITION& rNextPosition, WORD& rKey, void*& rValue) const {
    Node* p = reinterpret_cast<Node*>(rNextPosition);
    rKey = p->key;
    rValue = p->value;
    Node* pNext = p->pNext;
    for (UINT b = Bucket(p->key) + 1; !pNext && b < m_buckets.size(); ++b)
        pNext = m_buckets[b];
    rNextPosition = reinterpret_cast<POSITION>(pNext);
}
