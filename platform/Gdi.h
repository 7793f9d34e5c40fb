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

#include "platform/DeviceTarget.h"
#include "platform/GdiTypes.h"
#include "platform/Object.h"
#include "platform/Rect.h"
#include "platform/String.h"
#include "platform/Types.h"

#include <atomic>
#include <cstdint>
#include <cstring>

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

namespace pelmora {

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

inline DrawBatch::DrawBatch(CDC* pDC) : m_pTarget(pDC ? pDC->GetTarget() : nullptr) {
    if (m_pTarget)
        m_pTarget->BeginBatch();
}

} // namespace pelmora
