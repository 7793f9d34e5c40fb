// CMapWordToPtr: a hash map from a 16-bit key to one pointer. It frees none of the pointers.
#pragma once

#include "platform/Object.h"

#include <memory>
#include <vector>

class CMapWordToPtr : public CObject {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    // Nodes are allocated nBlockSize at a time.
    explicit CMapWordToPtr(int nBlockSize = 10);
    ~CMapWordToPtr() override;
    CMapWordToPtr(const CMapWordToPtr&) = delete;
    CMapWordToPtr& operator=(const CMapWordToPtr&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // Defined here: lookups are on the hot path of the callers, and take no call.
    BOOL Lookup(WORD key, void*& rValue) const {
        Node* p = Find(key);
        if (!p)
            return FALSE;
        rValue = p->value;
        return TRUE;
    }
    void*& operator[](WORD key);
    void SetAt(WORD key, void* newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(WORD key);
    // Removes every entry and releases the storage but for the block of nodes made last, which
    // the next entries take (and the map releases when it goes).
    void RemoveAll();

    // A walk that visits every entry once, in the map's own order; nullptr for an empty map.
    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& rNextPosition, WORD& rKey, void*& rValue) const;

    UINT GetHashTableSize() const { return UINT(m_buckets.size()); }
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE);

    // Changes whenever an entry is added or removed, the table is rebuilt or operator[] hands
    // out a value to write (SetAt goes through it), so that a caller may keep a view of the
    // entries and their values (such as the values in walk order) and know when it is stale.
    // A reference from operator[] kept and written through after the view was taken again is
    // not seen.
    unsigned long long GetGeneration() const { return m_nGeneration; }

private:
    struct Node {
        Node* pNext;
        WORD key;
        void* value;
    };
    // key % the table size, by a multiplication with the table size's precomputed inverse
    // rather than a division, exact for every 32-bit key and size.
    UINT Bucket(WORD key) const {
        __extension__ typedef unsigned __int128 Wide;
        const unsigned long long nLow = m_nInverse * key;
        return UINT((Wide(nLow) * m_buckets.size()) >> 64);
    }
    Node* Find(WORD key) const {
        if (m_buckets.empty())
            return nullptr;
        for (Node* p = m_buckets[Bucket(key)]; p; p = p->pNext)
            if (p->key == key)
                return p;
        return nullptr;
    }
    // Replaces the table by nSize empty buckets.
    void NewTable(UINT nSize);
    Node* NewNode();
    void Rehash(UINT nNewSize);

    std::vector<Node*> m_buckets;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    Node* m_pFree = nullptr;
    int m_nCount = 0;
    int m_nBlockSize;
    unsigned long long m_nInverse = 0; // 2^64 / table size, rounded up
    unsigned long long m_nGeneration = 0;
};
