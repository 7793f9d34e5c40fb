// Device contexts and GDI objects. A CDC keeps the GDI state (selected pen and brush, current
// position, text colour, background colour and mode, text alignment) and draws through a
// DeviceTarget: recording, null, or a painter of the Qt backend. Pens and brushes are plain
// records behind handles; creating one can be made to fail for tests.
//
// Threads: separate CDCs may draw on separate targets from separate threads at once. The stock
// objects and the wrappers FromHandle hands out for them are made once and never changed, the
// counters (live objects, armed failures) are atomic, and a pen or brush belongs to whoever
// made it: one object, one CDC or one target is never used by two threads at the same time.
// Deleting a stock object's wrapper (DeleteObject, Detach on what FromHandle returned) changes
// that shared wrapper and is for one thread only. Arming failures is for single-threaded tests.
#pragma once

#include "platform/Object.h"
#include "platform/Rect.h"
#include "platform/String.h"
#include "platform/Types.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

struct GdiObject__;
struct HDC__;
using HGDIOBJ = GdiObject__*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HDC = HDC__*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

// Brush styles.
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_HATCHED = 2;

// Hatch styles.
inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

// Polygon fill modes and arc directions.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
inline constexpr int AD_COUNTERCLOCKWISE = 1;
inline constexpr int AD_CLOCKWISE = 2;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Text alignment: horizontal in bits 1-2, vertical in bits 3-4.
inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; // x is the width; y is unused
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    LONG lbHatch;
};

// Object kinds that GetObjectType reports.
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;

// The GDI calls on handles. Creation returns nullptr on failure; deleting a stock object, or an
// object that is still selected into a device context, does nothing and returns FALSE.
HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
HBRUSH CreateSolidBrush(COLORREF crColor);
HBRUSH CreateHatchBrush(int nIndex, COLORREF crColor);
HGDIOBJ GetStockObject(int nIndex);
BOOL DeleteObject(HGDIOBJ hObject);
DWORD GetObjectType(HGDIOBJ hObject);
// The logical pen or brush of a handle; FALSE for a null handle or one of the other kind.
BOOL GetLogPen(HGDIOBJ hObject, LOGPEN* pLogPen);
BOOL GetLogBrush(HGDIOBJ hObject, LOGBRUSH* pLogBrush);

HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject);
BOOL Rectangle(HDC hDC, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hDC, int left, int top, int right, int bottom);
BOOL Polygon(HDC hDC, const POINT* lpPoints, int nCount);
BOOL Arc(HDC hDC, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
BOOL Pie(HDC hDC, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hBrush);
int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hBrush);
BOOL DrawFocusRect(HDC hDC, const RECT* lprc);

BOOL OffsetRect(LPRECT lprc, int dx, int dy);
BOOL InflateRect(LPRECT lprc, int dx, int dy);
BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
BOOL SetRect(LPRECT lprc, int left, int top, int right, int bottom);

class CDC;

namespace pelmora {

// The GDI state in force for one drawing call, as a target sees it.
struct DrawState {
    LOGPEN pen;
    LOGBRUSH brush;
    COLORREF crText;
    COLORREF crBk;
    int nBkMode;
    UINT nTextAlign;
    int nPolyFillMode = ALTERNATE;
    int nArcDirection = AD_COUNTERCLOCKWISE;
};

// Where a CDC's drawing goes. Coordinates are device pixels; every call gets the state in
// force. Raster targets keep GDI's geometry: right and bottom edges excluded, a line's last
// pixel left out, arcs counterclockwise from the start radial to the end radial.
class DeviceTarget {
public:
    virtual ~DeviceTarget() = default;
    virtual void Line(const DrawState& st, POINT from, POINT to) = 0;
    virtual void Rectangle(const DrawState& st, const RECT& rc) = 0;
    virtual void Ellipse(const DrawState& st, const RECT& rc) = 0;
    virtual void Polygon(const DrawState& st, const POINT* pts, int nCount) = 0;
    // An open path through the points, drawn with the pen only. By default, one Line per
    // segment; a raster target draws it as one path, so that a dash pattern runs on.
    virtual void Polyline(const DrawState& st, const POINT* pts, int nCount);
    virtual void Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) = 0;
    virtual void Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) = 0;
    // The arc closed by the straight line between its ends, and filled. By default nothing.
    virtual void Chord(const DrawState& st, const RECT& rc, POINT start, POINT end);
    // A GBK text placed at (x, y) by the state's text alignment.
    virtual void Text(const DrawState& st, int x, int y, const CString& text) = 0;
    // Fills the rectangle with the colour (FillSolidRect), or with the brush (FillRect).
    virtual void FillSolid(const RECT& rc, COLORREF cr) = 0;
    virtual void FillRect(const RECT& rc, const LOGBRUSH& brush) = 0;
    // A one-pixel frame along the inside of the rectangle, in the brush.
    virtual void FrameRect(const RECT& rc, const LOGBRUSH& brush) = 0;
    // The dotted focus rectangle (drawn by inverting pixels on a raster target).
    virtual void FocusRect(const RECT& rc) = 0;
    // The width and height of the GBK text in the target's font.
    virtual SIZE TextExtent(const CString& text);
    // Many calls from one caller (a figure being drawn) may come between BeginBatch and
    // EndBatch, so that a target can keep its own set-up from one call to the next and put its
    // device back only at the end. Pairs nest. By default nothing.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
};

// A target that draws nothing.
class NullTarget final : public DeviceTarget {
public:
    void Line(const DrawState&, POINT, POINT) override {}
    void Rectangle(const DrawState&, const RECT&) override {}
    void Ellipse(const DrawState&, const RECT&) override {}
    void Polygon(const DrawState&, const POINT*, int) override {}
    void Arc(const DrawState&, const RECT&, POINT, POINT) override {}
    void Pie(const DrawState&, const RECT&, POINT, POINT) override {}
    void Text(const DrawState&, int, int, const CString&) override {}
    void FillSolid(const RECT&, COLORREF) override {}
    void FillRect(const RECT&, const LOGBRUSH&) override {}
    void FrameRect(const RECT&, const LOGBRUSH&) override {}
    void FocusRect(const RECT&) override {}
};

// Failure injection: the nth pen (or brush) created from now on fails, counting from 1;
// 0 turns it off. Stock objects can be made to fail while bFail holds.
void GdiFailNthPen(int n);
void GdiFailNthBrush(int n);
void GdiFailStockObjects(bool bFail);
// Pens and brushes created and not yet deleted, for leak checks.
int GdiLiveObjects();

namespace detail {
// Whether any of the failures above is armed: set by the arming calls and cleared when the
// last armed failure is used up, so that drawing code asks one flag.
extern std::atomic<bool> g_bGdiFailureArmed;
} // namespace detail

inline bool GdiFailureArmed() {
    return detail::g_bGdiFailureArmed.load(std::memory_order_relaxed);
}

class TransientObjects;

} // namespace pelmora

// A pen or brush owned by the object once attached; the destructor deletes it.
class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Takes ownership of the handle; FALSE for a null handle.
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    // Deletes the attached object (a stock object is only let go); FALSE when none.
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }

    HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // Raises the resource exception when the pen cannot be made.
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    // A wrapper for a handle that the caller does not own; valid while the handle lives.
    static CPen* FromHandle(HPEN hPen);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // A solid brush; raises the resource exception when it cannot be made.
    explicit CBrush(COLORREF crColor);
    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    static CBrush* FromHandle(HBRUSH hBrush);
};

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
};

namespace pelmora::detail {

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

// A device context over a target. The handle is the object's own address. The context keeps
// the state a target gets as one record, changed whenever a pen or brush is selected or a
// setting changes, and hands it to every drawing call by reference.
class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    // A context on the target, which the caller keeps alive; nullptr draws nowhere.
    explicit CDC(pelmora::DeviceTarget* pTarget = nullptr);
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    static CDC* FromHandle(HDC hDC);
    HDC GetSafeHdc() const { return m_hDC; }
    pelmora::DeviceTarget* GetTarget() const { return m_pTarget; }
    void SetTarget(pelmora::DeviceTarget* pTarget) { m_pTarget = pTarget; }

    // Selects the object and returns the one of its kind selected before (nullptr on failure).
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CGdiObject* SelectStockObject(int nIndex);
    HGDIOBJ SelectHandle(HGDIOBJ hObject);
    HPEN GetCurrentPen() const { return m_hPen; }
    HBRUSH GetCurrentBrush() const { return m_hBrush; }

    CPoint MoveTo(int x, int y) {
        const CPoint old = m_ptCurrent;
        SetCurrent(x, y);
        return old;
    }
    CPoint MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    BOOL LineTo(int x, int y) {
        if (m_pTarget)
            m_pTarget->Line(m_state, m_ptCurrent, POINT{x, y});
        SetCurrent(x, y);
        return TRUE;
    }
    BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
    CPoint GetCurrentPosition() const { return m_ptCurrent; }

    BOOL Rectangle(int left, int top, int right, int bottom) {
        if (m_pTarget)
            m_pTarget->Rectangle(m_state, RECT{left, top, right, bottom});
        return TRUE;
    }
    BOOL Rectangle(LPCRECT lpRect) {
        return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    BOOL Ellipse(int left, int top, int right, int bottom) {
        if (m_pTarget)
            m_pTarget->Ellipse(m_state, RECT{left, top, right, bottom});
        return TRUE;
    }
    BOOL Ellipse(LPCRECT lpRect) {
        return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // GDI draws no polygon or polyline of fewer than two points and reports failure.
    BOOL Polygon(const POINT* lpPoints, int nCount) {
        if (!lpPoints || nCount < 2)
            return FALSE;
        if (m_pTarget)
            m_pTarget->Polygon(m_state, lpPoints, nCount);
        return TRUE;
    }
    BOOL Polyline(const POINT* lpPoints, int nCount) {
        if (!lpPoints || nCount < 2)
            return FALSE;
        if (m_pTarget)
            m_pTarget->Polyline(m_state, lpPoints, nCount);
        return TRUE;
    }
    BOOL Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
        if (m_pTarget)
            m_pTarget->Arc(m_state, RECT{left, top, right, bottom}, POINT{x3, y3}, POINT{x4, y4});
        return TRUE;
    }
    BOOL Pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
        if (m_pTarget)
            m_pTarget->Pie(m_state, RECT{left, top, right, bottom}, POINT{x3, y3}, POINT{x4, y4});
        return TRUE;
    }
    BOOL Chord(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
        if (m_pTarget)
            m_pTarget->Chord(m_state, RECT{left, top, right, bottom}, POINT{x3, y3}, POINT{x4, y4});
        return TRUE;
    }
    // ALTERNATE or WINDING; 0 for any other value, which changes nothing.
    int SetPolyFillMode(int nMode);
    int GetPolyFillMode() const { return m_state.nPolyFillMode; }
    // AD_COUNTERCLOCKWISE or AD_CLOCKWISE; 0 for any other value, which changes nothing.
    int SetArcDirection(int nDirection);
    int GetArcDirection() const { return m_state.nArcDirection; }

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_state.crText; }
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_state.crBk; }
    int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_state.nBkMode; }
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const { return m_state.nTextAlign; }
    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str);
    CSize GetTextExtent(const CString& str) const;

    void FillSolidRect(LPCRECT lpRect, COLORREF crColor);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    void DrawFocusRect(LPCRECT lpRect);

    // The state the target gets with each call.
    pelmora::DrawState State() const { return m_state; }

    HDC m_hDC;

private:
    friend class pelmora::TransientObjects;

    pelmora::DeviceTarget* m_pTarget;
    HPEN m_hPen;
    HBRUSH m_hBrush;
    // The current position in one 8-byte store: a line's start is read back whole right
    // after MoveTo, and two 4-byte stores read as one 8-byte load stall the processor.
    void SetCurrent(int x, int y) {
        using Pair = std::uint32_t __attribute__((vector_size(8)));
        const Pair v{std::uint32_t(x), std::uint32_t(y)};
        static_assert(sizeof(m_ptCurrent) == sizeof v);
        std::memcpy(static_cast<void*>(&m_ptCurrent), &v, sizeof v);
    }
    CPoint m_ptCurrent;
    // The values of m_hPen and m_hBrush and the settings.
    pelmora::DrawState m_state;
};

namespace pelmora {

// Brackets the calls made on a context while it lives with the target's BeginBatch and
// EndBatch, also when an exception leaves them. The target in place at the start gets both.
class DrawBatch {
public:
    explicit DrawBatch(CDC* pDC) : m_pTarget(pDC ? pDC->GetTarget() : nullptr) {
        if (m_pTarget)
            m_pTarget->BeginBatch();
    }
    ~DrawBatch() {
        if (m_pTarget)
            m_pTarget->EndBatch();
    }
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

private:
    DeviceTarget* m_pTarget;
};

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
        if (!hOld)
            hOld = slot;
        if (!slot->bStock)
            --slot->nSelected;
        if (!hObject->bStock)
            ++hObject->nSelected;
        slot = hObject;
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
