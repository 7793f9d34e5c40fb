// Inside the GDI layer, not installed: the record behind a pen's or brush's handle, a thread's
// transient pen and brush, and TransientObjects, which drawing code of the module uses to draw
// with them. Only platform/Gdi.cpp makes and changes the records; they are here so that the
// transient objects are inline.
#pragma once

#include "platform/Gdi.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

// A pen or brush behind its handle. Stock objects live for the whole process; created ones until
// DeleteObject. Only this layer makes and changes them; the record is here so that the context's
// drawing calls and the transient objects below are inline.
struct GdiObject__ {
    DWORD nType;
    LOGPEN pen;
    LOGBRUSH brush;
    bool bStock;                       // stock objects are never changed after they are made
    int nSelected;                     // device contexts that have it selected (0 for stock)
    CGdiObject* pOwner;                // the object it is attached to, if any
    std::unique_ptr<CGdiObject> pTemp; // the wrapper FromHandle hands out otherwise
    bool bTransient = false;           // a thread's transient pen or brush, never deleted
};

namespace pelmora::detail {

// Selects the object into a context's pen or brush slot: the object it replaces is no longer
// selected there and the new one is. The one selection routine of CDC::SelectHandle and of the
// transient objects. Answers the object replaced.
inline HGDIOBJ Select(HGDIOBJ hObject, HGDIOBJ& slot) {
    const HGDIOBJ hOld = slot;
    if (!hOld->bStock)
        --hOld->nSelected;
    if (!hObject->bStock)
        ++hObject->nSelected;
    slot = hObject;
    return hOld;
}

// Coordinates may hold any 32-bit values; moving them wraps around as 32-bit device
// arithmetic does instead of overflowing. The offset may be any 32-bit value or its negation.
inline LONG WrapAdd(LONG a, std::int64_t d) {
    // In 32 bits, which is the same sum modulo 2^32: the compiler keeps a point's two sums in
    // one vector register.
    return LONG(std::uint32_t(a) + std::uint32_t(d));
}

// A thread's transient pen and brush (see TransientObjects below), its share of the live
// count, the stock brushes they use and whether one is active.
struct ThreadTransients {
    GdiObject__ pen;
    GdiObject__ brush;
    std::atomic<int>* pLive;
    HGDIOBJ hWhiteBrush;
    HGDIOBJ hNullBrush;
    bool bActive;
};

// The calling thread's, reached without a call; nullptr until the thread first uses the GDI
// layer's objects, when FirstTransients makes them.
extern constinit thread_local ThreadTransients* t_pTransients [[gnu::tls_model("initial-exec")]];
ThreadTransients* FirstTransients();

} // namespace pelmora::detail

namespace pelmora {

// For drawing code that makes a pen or brush only to select it for one drawing call and to
// delete it again. While it is active, Pen and Brush put an object of the values on the
// context in place of the selected one, as making and selecting it would (the live count, the
// context's current pen or brush and the state a target gets show it), without making one;
// Restore and the destructor put the previous ones back. It is inactive, and the caller takes
// the ordinary way, while creation failures are armed, and when the thread has one active
// already (a target that draws again from inside a call).
//
// One object may serve many drawing calls in turn, so that the thread's objects are found
// once: after each call, EndCall puts back the brush the call replaced and stops counting the
// brush it made. The pen stays selected and counted until Restore, for callers that select a
// pen for every call; nothing but the caller itself runs between two of its calls. There is
// one transient pen and one transient brush: each counts as one live object from the first
// Pen (or SolidBrush) until it is put back, and a second Pen changes the same pen.
class TransientObjects {
public:
    explicit TransientObjects(CDC* pDC) : m_pDC(pDC) {
        if (!pDC || GdiFailureArmed())
            return;
        detail::ThreadTransients* pThread = detail::t_pTransients;
        if (!pThread) [[unlikely]]
            pThread = detail::FirstTransients();
        if (pThread->bActive)
            return;
        pThread->bActive = true;
        m_pThread = pThread;
        m_pPen = &pThread->pen;
    }
    ~TransientObjects() {
        if (!m_pThread)
            return;
        Restore();
        m_pThread->bActive = false;
    }
    TransientObjects(const TransientObjects&) = delete;
    TransientObjects& operator=(const TransientObjects&) = delete;

    bool IsActive() const { return m_pPen != nullptr; }
    // Only while active: a pen as CreatePen makes it; a solid brush; a stock brush. The
    // values are put together first and stored from there, into the object and into the
    // context's state, rather than read back from the object.
    void Pen(int nPenStyle, int nWidth, COLORREF crColor) {
        const LOGPEN values{UINT(nPenStyle), POINT{nWidth, 0}, crColor};
        // One comparison in the usual case: the pen is in place from an earlier call.
        if (m_pDC->m_hPen != m_hPenInPlace) [[unlikely]] {
            Put(m_pPen, m_pDC->m_hPen, m_hOldPen);
            if (!m_hPenInPlace) {
                Count(+1);
                m_hPenInPlace = m_pPen;
            }
        }
        Store(m_pPen->pen, values);
        Store(m_pDC->m_state.pen, values);
    }
    void SolidBrush(COLORREF crColor) {
        const LOGBRUSH values{BS_SOLID, crColor, 0};
        GdiObject__* pBrush = &m_pThread->brush;
        pBrush->brush = values;
        Put(pBrush, m_pDC->m_hBrush, m_hOldBrush);
        m_pDC->m_state.brush = values;
        if (!m_bBrushCounted) {
            Count(+1);
            m_bBrushCounted = true;
        }
    }
    void StockBrush(int nIndex) {
        HGDIOBJ h = nIndex == WHITE_BRUSH  ? m_pThread->hWhiteBrush
                    : nIndex == NULL_BRUSH ? m_pThread->hNullBrush
                                           : Stock(nIndex);
        Put(h, m_pDC->m_hBrush, m_hOldBrush);
        m_pDC->m_state.brush = h->brush;
    }
    // The end of one drawing call: the brush selected before it is back and the transient
    // brush no longer counts; the pen stays until Restore.
    void EndCall() {
        if (!m_hOldBrush)
            return;
        PutBack(m_pDC->m_hBrush, m_hOldBrush, m_pDC->m_state.brush, &GdiObject__::brush);
        if (m_bBrushCounted) {
            Count(-1);
            m_bBrushCounted = false;
        }
    }
    // EndCall, and the pen selected before the first Pen since the last Restore is back.
    void Restore() {
        EndCall();
        if (!m_hOldPen)
            return;
        PutBack(m_pDC->m_hPen, m_hOldPen, m_pDC->m_state.pen, &GdiObject__::pen);
        Count(-1);
        m_hPenInPlace = nullptr;
    }

private:
    static HGDIOBJ Stock(int nIndex);

    // Selects the object into the slot as SelectHandle does, keeping the first object it
    // replaced.
    static void Put(HGDIOBJ hObject, HGDIOBJ& slot, HGDIOBJ& hOld) {
        const HGDIOBJ hReplaced = detail::Select(hObject, slot);
        if (!hOld)
            hOld = hReplaced;
    }
    template <class Values>
    static void PutBack(HGDIOBJ& slot, HGDIOBJ& hOld, Values& state, Values GdiObject__::*pValues) {
        if (!hOld)
            return;
        Put(hOld, slot, hOld);
        state = hOld->*pValues;
        hOld = nullptr;
    }
    // A pen's values in one 16-byte store rather than field by field: stores are what a walk
    // of many records spends most on here. The vector has the fields' layout in memory.
    static void Store(LOGPEN& to, const LOGPEN& values) {
        using Words = std::uint32_t __attribute__((vector_size(16)));
        static_assert(sizeof(LOGPEN) == sizeof(Words));
        const Words words{values.lopnStyle, std::uint32_t(values.lopnWidth.x),
                          std::uint32_t(values.lopnWidth.y), values.lopnColor};
        std::memcpy(&to, &words, sizeof words);
    }
    // The thread's share of the live count, written by this thread alone.
    void Count(int nDelta) {
        std::atomic<int>& nLive = *m_pThread->pLive;
        nLive.store(nLive.load(std::memory_order_relaxed) + nDelta, std::memory_order_relaxed);
    }

    CDC* m_pDC;
    // The thread's transient objects and its pen; null while inactive.
    detail::ThreadTransients* m_pThread = nullptr;
    GdiObject__* m_pPen = nullptr;
    // The pen and brush selected before the first Pen or Brush; the pen is the one put
    // until Restore (and counted), the brush until EndCall.
    HGDIOBJ m_hOldPen = nullptr;
    HGDIOBJ m_hOldBrush = nullptr;
    // m_pPen once it is put and counted, else null.
    HGDIOBJ m_hPenInPlace = nullptr;
    bool m_bBrushCounted = false;
};

} // namespace pelmora
