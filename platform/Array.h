// CPtrArray and CDWordArray: growable arrays that keep their elements in index order.
// Neither frees what its elements point to.
#pragma once

#include "platform/Exception.h"
#include "platform/Object.h"

#include <cassert>
#include <new>
#include <stdexcept>
#include <vector>

namespace pelmora {

// Failure injection for tests of the out-of-memory paths: the nth growth from now (1 = the
// next one) of a framework array or of a list or combo box's items fails as if memory ran
// out; 0 turns it off.
void AfxFailNthGrowth(int n);
// Counts one growth; true when it is the one that must fail.
bool AfxGrowthFails();
// Growths left until the armed failure; 0 when none is armed. Read by the arrays before they
// call AfxGrowthFails, so that an ordinary growth costs no call across the library's boundary.
extern int g_nFailGrowth;

// The storage and the index operations that both arrays share.
template <class T> class ArrayStorage {
public:
    int GetSize() const { return static_cast<int>(m_v.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_v.empty(); }

    // Sets the count; new elements are zero. nGrowBy is accepted for compatibility.
    void SetSize(int nNewSize, int nGrowBy = -1) {
        (void)nGrowBy;
        Grow([&] { m_v.resize(nNewSize > 0 ? size_t(nNewSize) : 0, T()); });
    }
    void FreeExtra() { m_v.shrink_to_fit(); }
    void RemoveAll() {
        m_v.clear();
        m_v.shrink_to_fit();
    }

    T GetAt(int nIndex) const { return m_v[Checked(nIndex)]; }
    void SetAt(int nIndex, T newElement) { m_v[Checked(nIndex)] = newElement; }
    T& ElementAt(int nIndex) { return m_v[Checked(nIndex)]; }
    T& operator[](int nIndex) { return ElementAt(nIndex); }
    T operator[](int nIndex) const { return GetAt(nIndex); }
    T* GetData() { return m_v.data(); }
    const T* GetData() const { return m_v.data(); }

    // Stores at the index, growing the array (with zeros) when the index is beyond its end.
    void SetAtGrow(int nIndex, T newElement) {
        assert(nIndex >= 0);
        if (size_t(nIndex) >= m_v.size())
            Grow([&] { m_v.resize(size_t(nIndex) + 1, T()); });
        m_v[size_t(nIndex)] = newElement;
    }
    int Add(T newElement) {
        Grow([&] { m_v.push_back(newElement); });
        return GetSize() - 1;
    }
    // Inserts nCount copies at the index, shifting the elements behind it; an index beyond
    // the end grows the array to it first.
    void InsertAt(int nIndex, T newElement, int nCount = 1) {
        assert(nIndex >= 0 && nCount > 0);
        Grow([&] {
            if (size_t(nIndex) >= m_v.size())
                m_v.resize(size_t(nIndex), T());
            m_v.insert(m_v.begin() + nIndex, size_t(nCount), newElement);
        });
    }
    // Removes nCount elements from the index, shifting the elements behind it.
    void RemoveAt(int nIndex, int nCount = 1) {
        assert(nIndex >= 0 && nCount >= 0 && size_t(nIndex) + size_t(nCount) <= m_v.size());
        m_v.erase(m_v.begin() + nIndex, m_v.begin() + nIndex + nCount);
    }

private:
    size_t Checked(int nIndex) const {
        assert(nIndex >= 0 && size_t(nIndex) < m_v.size());
        return size_t(nIndex);
    }
    // Growth that runs out of memory raises the framework's memory exception.
    template <class F> void Grow(F f) {
        try {
            if (g_nFailGrowth > 0 && AfxGrowthFails())
                throw std::bad_alloc();
            f();
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        } catch (const std::length_error&) {
            AfxThrowMemoryException();
        }
    }

    std::vector<T> m_v;
};

} // namespace pelmora

class CPtrArray : public CObject, public pelmora::ArrayStorage<void*> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    CPtrArray() = default;
    ~CPtrArray() override = default;
};

class CDWordArray : public CObject, public pelmora::ArrayStorage<DWORD> {
    DECLARE_DYNAMIC(CDWordArray)
public:
    CDWordArray() = default;
    ~CDWordArray() override = default;
};
