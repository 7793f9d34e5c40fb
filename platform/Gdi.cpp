#include "platform/Gdi.h"
#include "platform/GdiObjects_p.h"

#include "platform/Exception.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

// Shared by every thread: the counters are atomic, the stock objects and their wrappers are
// made once and never changed.
std::atomic<int> g_nFailPen{0};
std::atomic<int> g_nFailBrush{0};
std::atomic<bool> g_bFailStock{false};

// Called after any change of the three above.
void UpdateArmed() {
    const bool bArmed = g_nFailPen.load(std::memory_order_relaxed) > 0 ||
                        g_nFailBrush.load(std::memory_order_relaxed) > 0 ||
                        g_bFailStock.load(std::memory_order_relaxed);
    pelmora::detail::g_bGdiFailureArmed.store(bArmed, std::memory_order_relaxed);
}

// Counts down an armed failure; true when this creation is the one to fail.
bool TakeFailure(std::atomic<int>& n) {
    int nLeft = n.load(std::memory_order_relaxed);
    while (nLeft > 0)
        if (n.compare_exchange_weak(nLeft, nLeft - 1, std::memory_order_relaxed)) {
            if (nLeft == 1)
                UpdateArmed();
            return nLeft == 1;
        }
    return false;
}

// Pens and brushes that a thread deleted are kept by it for its next creations, so that
// drawing, which makes and deletes objects for every record, does not go to the heap each time.
// Sanitizer builds go to the heap every time, so that a handle used after DeleteObject is
// still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeptObjects = 0;
#else
constexpr int kKeptObjects = 64;
#endif

constexpr int kStockObjects = NULL_PEN + 1;

GdiObject__* Stock(int nIndex) {
    static GdiObject__ objects[kStockObjects] = {
        {OBJ_BRUSH, {}, {BS_SOLID, 0xFFFFFF, 0}, true, 0, nullptr, nullptr},
        {OBJ_BRUSH, {}, {BS_SOLID, 0xC0C0C0, 0}, true, 0, nullptr, nullptr},
        {OBJ_BRUSH, {}, {BS_SOLID, 0x808080, 0}, true, 0, nullptr, nullptr},
        {OBJ_BRUSH, {}, {BS_SOLID, 0x404040, 0}, true, 0, nullptr, nullptr},
        {OBJ_BRUSH, {}, {BS_SOLID, 0x000000, 0}, true, 0, nullptr, nullptr},
        {OBJ_BRUSH, {}, {BS_NULL, 0, 0}, true, 0, nullptr, nullptr},
        {OBJ_PEN, {PS_SOLID, {1, 0}, 0xFFFFFF}, {}, true, 0, nullptr, nullptr},
        {OBJ_PEN, {PS_SOLID, {1, 0}, 0x000000}, {}, true, 0, nullptr, nullptr},
        {OBJ_PEN, {PS_NULL, {1, 0}, 0x000000}, {}, true, 0, nullptr, nullptr},
    };
    if (nIndex < 0 || nIndex >= kStockObjects)
        return nullptr;
    return &objects[nIndex];
}

// What one thread keeps: its share of the live-object count, written by that thread alone (so
// without a locked instruction) and read by GdiLiveObjects, and the objects kept for reuse.
// An object made on one thread and deleted on another counts up on the first and down on the
// second; the sum is what is live.
struct ThreadObjects {
    std::atomic<int> nLive{0};
    int nKept = 0;
    GdiObject__* kept[kKeptObjects > 0 ? kKeptObjects : 1];
    // The pen and brush that pelmora::TransientObjects puts on a context, and whether one is
    // active on this thread.
    pelmora::detail::ThreadTransients transients{
        {OBJ_PEN, {}, {}, false, 0, nullptr, nullptr, true},
        {OBJ_BRUSH, {}, {}, false, 0, nullptr, nullptr, true},
        &nLive,
        Stock(WHITE_BRUSH),
        Stock(NULL_BRUSH),
        false};

    void Count(int nDelta) {
        nLive.store(nLive.load(std::memory_order_relaxed) + nDelta, std::memory_order_relaxed);
    }
};

// Every thread's share, and what the threads that ended left behind. Never destroyed, so that
// threads ending during the process's exit still find it.
struct AllThreads {
    std::mutex lock;
    std::vector<ThreadObjects*> threads;
    int nEnded = 0;
};
AllThreads& Threads() {
    static AllThreads* pAll = new AllThreads;
    return *pAll;
}

// The pointer is reached without a call into the dynamic loader on every use.
[[gnu::tls_model("initial-exec")]] thread_local ThreadObjects* t_pObjects = nullptr;

// No pointer of the thread leads to its objects any more.
void ForgetThreadObjects() {
    t_pObjects = nullptr;
    pelmora::detail::t_pTransients = nullptr;
}

// Set when the thread's share has been handed on; trivially destroyed, so that it still reads
// true in destructors that run later at the thread's end.
thread_local bool t_bEnded = false;

// Ends with its thread: hands the thread's count on and frees the objects it kept.
struct ThreadEnd {
    ThreadObjects* pObjects = nullptr;
    ~ThreadEnd() {
        if (!pObjects)
            return;
        t_bEnded = true;
        ForgetThreadObjects();
        AllThreads& all = Threads();
        {
            std::lock_guard<std::mutex> guard(all.lock);
            all.nEnded += pObjects->nLive.load(std::memory_order_relaxed);
            std::erase(all.threads, pObjects);
        }
        for (int i = 0; i < pObjects->nKept; ++i)
            delete pObjects->kept[i];
        delete pObjects;
    }
};
thread_local ThreadEnd t_end;

ThreadObjects& FirstUse();

inline ThreadObjects& ThisThread() {
    if (ThreadObjects* p = t_pObjects) [[likely]]
        return *p;
    return FirstUse();
}

// The thread's first use: its objects are made and registered.
ThreadObjects& FirstUse() {
    auto pObjects = std::make_unique<ThreadObjects>();
    AllThreads& all = Threads();
    {
        std::lock_guard<std::mutex> guard(all.lock);
        all.threads.push_back(pObjects.get());
    }
    // A destructor that runs at the thread's end after its share was handed on gets a share
    // of its own that lives on, registered, to the process's end.
    if (!t_bEnded)
        t_end.pObjects = pObjects.get();
    t_pObjects = pObjects.release();
    pelmora::detail::t_pTransients = &t_pObjects->transients;
    return *t_pObjects;
}

// A kept object or a new one, of the kind, with no pen or brush values yet.
GdiObject__* NewObject(DWORD nType) {
    ThreadObjects& mine = ThisThread();
    GdiObject__* p;
    if (mine.nKept > 0) {
        p = mine.kept[--mine.nKept];
        p->nType = nType;
        p->bStock = false;
        p->nSelected = 0;
        p->pOwner = nullptr;
    } else {
        p = new GdiObject__{nType, {}, {}, false, 0, nullptr, nullptr};
    }
    mine.Count(+1);
    return p;
}

void FreeObject(GdiObject__* p) {
    ThreadObjects& mine = ThisThread();
    mine.Count(-1);
    p->pTemp.reset();
    if (mine.nKept < kKeptObjects)
        mine.kept[mine.nKept++] = p;
    else
        delete p;
}

// The values are stored one by one, as they come in registers.
GdiObject__* MakePen(UINT style, int width, COLORREF cr) {
    GdiObject__* p = NewObject(OBJ_PEN);
    p->pen.lopnStyle = style;
    p->pen.lopnWidth.x = width;
    p->pen.lopnWidth.y = 0;
    p->pen.lopnColor = cr;
    p->brush.lbStyle = 0;
    p->brush.lbColor = 0;
    p->brush.lbHatch = 0;
    return p;
}

GdiObject__* MakeBrush(UINT style, COLORREF cr, LONG nHatch = 0) {
    GdiObject__* p = NewObject(OBJ_BRUSH);
    p->pen.lopnStyle = 0;
    p->pen.lopnWidth.x = 0;
    p->pen.lopnWidth.y = 0;
    p->pen.lopnColor = 0;
    p->brush.lbStyle = style;
    p->brush.lbColor = cr;
    p->brush.lbHatch = nHatch;
    return p;
}

// The wrappers FromHandle hands out for the stock objects: made together, once, the first
// time any is asked for (a thread-safe initialisation), so no thread ever replaces one that
// another holds.
CGdiObject* StockWrapper(HGDIOBJ h) {
    struct Wrappers {
        CPen pens[kStockObjects];
        CBrush brushes[kStockObjects];
        Wrappers() {
            for (int i = 0; i < kStockObjects; ++i) {
                pens[i].m_hObject = Stock(i);
                brushes[i].m_hObject = Stock(i);
            }
        }
        // The stock objects are not theirs to delete.
        ~Wrappers() {
            for (int i = 0; i < kStockObjects; ++i)
                pens[i].m_hObject = brushes[i].m_hObject = nullptr;
        }
    };
    static Wrappers wrappers;
    const int nIndex = int(h - Stock(0));
    return h->nType == OBJ_PEN ? static_cast<CGdiObject*>(&wrappers.pens[nIndex])
                               : &wrappers.brushes[nIndex];
}

template <class T> T* Wrapper(HGDIOBJ h) {
    if (!h)
        return nullptr;
    if (h->bStock)
        return static_cast<T*>(StockWrapper(h));
    if (h->pOwner)
        return static_cast<T*>(h->pOwner);
    if (!h->pTemp) {
        h->pTemp = std::make_unique<T>();
        h->pTemp->m_hObject = h;
    }
    return static_cast<T*>(h->pTemp.get());
}

CDC* Dc(HDC hDC) {
    return CDC::FromHandle(hDC);
}

} // namespace

namespace pelmora {

std::atomic<bool> detail::g_bGdiFailureArmed{false};
constinit thread_local detail::ThreadTransients* detail::t_pTransients = nullptr;

void GdiFailNthPen(int n) {
    g_nFailPen = n;
    UpdateArmed();
}
void GdiFailNthBrush(int n) {
    g_nFailBrush = n;
    UpdateArmed();
}
void GdiFailStockObjects(bool bFail) {
    g_bFailStock = bFail;
    UpdateArmed();
}
int GdiLiveObjects() {
    AllThreads& all = Threads();
    std::lock_guard<std::mutex> guard(all.lock);
    int nLive = all.nEnded;
    for (const ThreadObjects* p : all.threads)
        nLive += p->nLive.load(std::memory_order_relaxed);
    return nLive;
}

detail::ThreadTransients* detail::FirstTransients() {
    return &ThisThread().transients;
}

HGDIOBJ TransientObjects::Stock(int nIndex) {
    return ::Stock(nIndex);
}

void DeviceTarget::Polyline(const DrawState& st, const POINT* pts, int nCount) {
    for (int i = 0; i + 1 < nCount; ++i)
        Line(st, pts[i], pts[i + 1]);
}

void DeviceTarget::Chord(const DrawState&, const RECT&, POINT, POINT) {}

SIZE DeviceTarget::TextExtent(const CString& text) {
    // Without a font: a fixed cell of 6 by 12 pixels per byte.
    return SIZE{LONG(text.GetLength()) * 6, 12};
}

} // namespace pelmora

HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    if (TakeFailure(g_nFailPen))
        return nullptr;
    return MakePen(UINT(nPenStyle), nWidth, crColor);
}

HBRUSH CreateSolidBrush(COLORREF crColor) {
    if (TakeFailure(g_nFailBrush))
        return nullptr;
    return MakeBrush(BS_SOLID, crColor);
}

HBRUSH CreateHatchBrush(int nIndex, COLORREF crColor) {
    if (nIndex < HS_HORIZONTAL || nIndex > HS_DIAGCROSS || TakeFailure(g_nFailBrush))
        return nullptr;
    return MakeBrush(BS_HATCHED, crColor, nIndex);
}

HGDIOBJ GetStockObject(int nIndex) {
    if (g_bFailStock)
        return nullptr;
    return Stock(nIndex);
}

BOOL DeleteObject(HGDIOBJ hObject) {
    // A thread's transient pen or brush lives in the thread's record: a host that kept its
    // handle from a drawing call has nothing to delete.
    if (!hObject || hObject->bStock || hObject->bTransient || hObject->nSelected > 0)
        return FALSE;
    if (hObject->pOwner)
        hObject->pOwner->m_hObject = nullptr;
    if (hObject->pTemp)
        hObject->pTemp->m_hObject = nullptr;
    FreeObject(hObject);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ hObject) {
    return hObject ? hObject->nType : 0;
}

BOOL GetLogPen(HGDIOBJ hObject, LOGPEN* pLogPen) {
    if (!hObject || hObject->nType != OBJ_PEN)
        return FALSE;
    *pLogPen = hObject->pen;
    return TRUE;
}

BOOL GetLogBrush(HGDIOBJ hObject, LOGBRUSH* pLogBrush) {
    if (!hObject || hObject->nType != OBJ_BRUSH)
        return FALSE;
    *pLogBrush = hObject->brush;
    return TRUE;
}

HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject) {
    CDC* pDC = Dc(hDC);
    return pDC ? pDC->SelectHandle(hObject) : nullptr;
}

BOOL Rectangle(HDC hDC, int left, int top, int right, int bottom) {
    CDC* pDC = Dc(hDC);
    return pDC && pDC->Rectangle(left, top, right, bottom);
}

BOOL Ellipse(HDC hDC, int left, int top, int right, int bottom) {
    CDC* pDC = Dc(hDC);
    return pDC && pDC->Ellipse(left, top, right, bottom);
}

BOOL Polygon(HDC hDC, const POINT* lpPoints, int nCount) {
    CDC* pDC = Dc(hDC);
    return pDC && pDC->Polygon(lpPoints, nCount);
}

BOOL Arc(HDC hDC, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
    CDC* pDC = Dc(hDC);
    return pDC && pDC->Arc(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

BOOL Pie(HDC hDC, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
    CDC* pDC = Dc(hDC);
    return pDC && pDC->Pie(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hBrush) {
    CDC* pDC = Dc(hDC);
    if (!pDC || !lprc || !hBrush || hBrush->nType != OBJ_BRUSH)
        return 0;
    if (pDC->GetTarget())
        pDC->GetTarget()->FillRect(*lprc, hBrush->brush);
    return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hBrush) {
    CDC* pDC = Dc(hDC);
    if (!pDC || !lprc || !hBrush || hBrush->nType != OBJ_BRUSH)
        return 0;
    if (pDC->GetTarget())
        pDC->GetTarget()->FrameRect(*lprc, hBrush->brush);
    return 1;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
    CDC* pDC = Dc(hDC);
    if (!pDC || !lprc)
        return FALSE;
    pDC->DrawFocusRect(lprc);
    return TRUE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy) {
    if (!lprc)
        return FALSE;
    lprc->left = pelmora::detail::WrapAdd(lprc->left, dx);
    lprc->right = pelmora::detail::WrapAdd(lprc->right, dx);
    lprc->top = pelmora::detail::WrapAdd(lprc->top, dy);
    lprc->bottom = pelmora::detail::WrapAdd(lprc->bottom, dy);
    return TRUE;
}

BOOL InflateRect(LPRECT lprc, int dx, int dy) {
    if (!lprc)
        return FALSE;
    lprc->left = pelmora::detail::WrapAdd(lprc->left, -std::int64_t(dx));
    lprc->right = pelmora::detail::WrapAdd(lprc->right, dx);
    lprc->top = pelmora::detail::WrapAdd(lprc->top, -std::int64_t(dy));
    lprc->bottom = pelmora::detail::WrapAdd(lprc->bottom, dy);
    return TRUE;
}

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
    if (!lprcDst || !lprcSrc)
        return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

BOOL SetRect(LPRECT lprc, int left, int top, int right, int bottom) {
    if (!lprc)
        return FALSE;
    *lprc = RECT{left, top, right, bottom};
    return TRUE;
}

// --- CGdiObject, CPen, CBrush

CGdiObject::~CGdiObject() {
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (!hObject)
        return FALSE;
    m_hObject = hObject;
    if (!hObject->bStock)
        hObject->pOwner = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (h && h->pOwner == this)
        h->pOwner = nullptr;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // A wrapper handed out by FromHandle does not own its handle.
    if (m_hObject->bStock || m_hObject->pOwner != this) {
        m_hObject = nullptr;
        return TRUE;
    }
    return ::DeleteObject(Detach());
}

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
    if (!CreatePen(nPenStyle, nWidth, crColor))
        AfxThrowResourceException();
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

CPen* CPen::FromHandle(HPEN hPen) {
    return Wrapper<CPen>(hPen);
}

CBrush::CBrush(COLORREF crColor) {
    if (!CreateSolidBrush(crColor))
        AfxThrowResourceException();
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    return Attach(::CreateSolidBrush(crColor));
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) {
    return Attach(::CreateHatchBrush(nIndex, crColor));
}

CBrush* CBrush::FromHandle(HBRUSH hBrush) {
    return Wrapper<CBrush>(hBrush);
}

// --- CDC

CDC::CDC(pelmora::DeviceTarget* pTarget)
    : m_hDC(reinterpret_cast<HDC>(this)), m_pTarget(pTarget), m_hPen(Stock(BLACK_PEN)),
      m_hBrush(Stock(WHITE_BRUSH)), m_state{m_hPen->pen, m_hBrush->brush,
                                            0x000000,    0xFFFFFF,
                                            OPAQUE,      TA_LEFT | TA_TOP,
                                            ALTERNATE,   AD_COUNTERCLOCKWISE} {}

CDC::~CDC() {
    // Only created objects count their selections; stock objects are shared by every thread
    // and never written.
    if (!m_hPen->bStock)
        --m_hPen->nSelected;
    if (!m_hBrush->bStock)
        --m_hBrush->nSelected;
}

CDC* CDC::FromHandle(HDC hDC) {
    return reinterpret_cast<CDC*>(hDC);
}

HGDIOBJ CDC::SelectHandle(HGDIOBJ hObject) {
    if (!hObject)
        return nullptr;
    const bool bPen = hObject->nType == OBJ_PEN;
    const HGDIOBJ hOld = pelmora::detail::Select(hObject, bPen ? m_hPen : m_hBrush);
    if (bPen)
        m_state.pen = hObject->pen;
    else
        m_state.brush = hObject->brush;
    return hOld;
}

CPen* CDC::SelectObject(CPen* pPen) {
    if (!pPen || !pPen->m_hObject || pPen->m_hObject->nType != OBJ_PEN)
        return nullptr;
    return CPen::FromHandle(SelectHandle(pPen->m_hObject));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    if (!pBrush || !pBrush->m_hObject || pBrush->m_hObject->nType != OBJ_BRUSH)
        return nullptr;
    return CBrush::FromHandle(SelectHandle(pBrush->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    HGDIOBJ h = GetStockObject(nIndex);
    if (!h)
        return nullptr;
    HGDIOBJ hOld = SelectHandle(h);
    if (hOld->nType == OBJ_PEN)
        return CPen::FromHandle(hOld);
    return CBrush::FromHandle(hOld);
}

int CDC::SetPolyFillMode(int nMode) {
    if (nMode != ALTERNATE && nMode != WINDING)
        return 0;
    return std::exchange(m_state.nPolyFillMode, nMode);
}

int CDC::SetArcDirection(int nDirection) {
    if (nDirection != AD_COUNTERCLOCKWISE && nDirection != AD_CLOCKWISE)
        return 0;
    return std::exchange(m_state.nArcDirection, nDirection);
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
    return std::exchange(m_state.crText, crColor);
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
    return std::exchange(m_state.crBk, crColor);
}

int CDC::SetBkMode(int nBkMode) {
    return std::exchange(m_state.nBkMode, nBkMode);
}

UINT CDC::SetTextAlign(UINT nFlags) {
    return std::exchange(m_state.nTextAlign, nFlags);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
    if (!lpszString || nCount < 0)
        return FALSE;
    return TextOut(x, y, CString(lpszString, nCount));
}

BOOL CDC::TextOut(int x, int y, const CString& str) {
    if (m_pTarget)
        m_pTarget->Text(m_state, x, y, str);
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& str) const {
    if (!m_pTarget)
        return CSize(0, 0);
    SIZE s = m_pTarget->TextExtent(str);
    return CSize(s.cx, s.cy);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF crColor) {
    // As on the original platform, this sets the background colour to the fill colour.
    m_state.crBk = crColor;
    if (m_pTarget && lpRect)
        m_pTarget->FillSolid(*lpRect, crColor);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor) {
    RECT rc{x, y, x + cx, y + cy};
    FillSolidRect(&rc, crColor);
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    if (pBrush)
        ::FillRect(m_hDC, lpRect, pBrush->m_hObject);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    if (pBrush)
        ::FrameRect(m_hDC, lpRect, pBrush->m_hObject);
}

void CDC::DrawFocusRect(LPCRECT lpRect) {
    if (m_pTarget && lpRect)
        m_pTarget->FocusRect(*lpRect);
}
