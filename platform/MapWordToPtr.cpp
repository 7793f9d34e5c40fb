#include "platform/MapWordToPtr.h"

#include "platform/Exception.h"

#include <new>
#include <utility>

IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

namespace {
constexpr UINT kInitialHashSize = 17;

// Chains the n nodes of a block in address order, the last one to pNext.
template <class Node> void ChainBlock(Node* pBlock, int n, Node* pNext) {
    for (int i = 0; i < n - 1; ++i)
        pBlock[i].pNext = &pBlock[i + 1];
    pBlock[n - 1].pNext = pNext;
}
} // namespace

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
        m_pFree = m_blocks.back().get();
        ChainBlock(m_pFree, m_nBlockSize, static_cast<Node*>(nullptr));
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
    // The block made last stays, its nodes free for the next entries. It lies above most of
    // what was allocated while the map filled, as the figure registry's load allocates its
    // figures; kept, it stops the C library from handing back to the system the top of its
    // heap that the map's owner has just freed, which a refill would then fault in again page
    // by page. Every other block is released, so that the memory freed around it is one stretch
    // again, which the next fill is given in address order.
    if (m_blocks.size() > 1)
        m_blocks.erase(m_blocks.begin(), m_blocks.end() - 1);
    m_pFree = nullptr;
    if (!m_blocks.empty()) {
        m_pFree = m_blocks.back().get();
        ChainBlock(m_pFree, m_nBlockSize, static_cast<Node*>(nullptr));
    }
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
