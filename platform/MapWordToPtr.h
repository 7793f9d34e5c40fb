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

    BOOL Lookup(WORD key, void*& rValue) const;
    void*& operator[](WORD key);
    void SetAt(WORD key, void* newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(WORD key);
    // Removes every entry and releases the storage.
    void RemoveAll();

    // A walk that visits every entry once, in the map's own order; nullptr for an empty map.
    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& rNextPosition, WORD& rKey, void*& rValue) const;

    UINT GetHashTableSize() const { return UINT(m_buckets.size()); }
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE);

private:
    struct Node {
        Node* pNext;
        WORD key;
        void* value;
    };
    UINT Bucket(WORD key) const { return key % UINT(m_buckets.size()); }
    Node* Find(WORD key) const;
    Node* NewNode();
    void Rehash(UINT nNewSize);

    std::vector<Node*> m_buckets;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    Node* m_pFree = nullptr;
    int m_nCount = 0;
    int m_nBlockSize;
};
