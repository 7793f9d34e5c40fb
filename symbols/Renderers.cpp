/*
 * Draws a single figure record on a device context by running the shared render templates with a
 * set of tools that supplies the pen and brush. The plain entry points go through WithTools, which
 * prefers the thread's transient objects and otherwise falls back to MadeTools; DrawMade goes
 * straight to MadeTools. Either kind of tools lives for one record, so its destructor ends the use
 * of the pen and brush on success, on failure and when an exception leaves the renderer.
 */
#include "symbols/Renderers_p.h"

#include <optional>

namespace pelmora::figure {

namespace {

// The pens and brushes of the ordinary way: made, selected, put back and deleted; their
// creation may fail. Declared in the order that deselects them before they are released.
class MadeTools {
public:
    explicit MadeTools(CDC* pDC) : m_selection(pDC) {}

    BOOL Pen(LONG nStyle, LONG nWidth, COLORREF crColor) {
        // Attach returns FALSE for a null handle, so a pen that could not be created is never
        // selected. Call this once per object: a second emplace would destroy the pen while it is
        // still selected.
        if (!m_pen.emplace().Attach(::CreatePen(nStyle, nWidth, crColor)))
            return FALSE;
        m_selection.Select(*m_pen);
        return TRUE;
    }
    BOOL FillBrush(LONG nFill, COLORREF crColor) {
        CBrush& brush = m_brush.emplace();
        const BOOL bMade =
            nFill == 1 ? brush.Attach(::CreateSolidBrush(crColor))
                       : brush.Attach(::GetStockObject(nFill == 2 ? WHITE_BRUSH : NULL_BRUSH));
        if (bMade)
            m_selection.Select(brush);
        return bMade;
    }

private:
    // Selects a pen and a brush and puts the previous ones back when it goes out of scope.
    class Selection {
    public:
        explicit Selection(CDC* pDC) : m_pDC(pDC) {}
        ~Selection() {
            // A null pointer means that nothing of this kind was selected, as with the brush of a
            // line.
            if (m_pOldPen)
                m_pDC->SelectObject(m_pOldPen);
            if (m_pOldBrush)
                m_pDC->SelectObject(m_pOldBrush);
        }
        Selection(const Selection&) = delete;
        Selection& operator=(const Selection&) = delete;

        // The previous pen is remembered for one selection only; a second would overwrite it with
        // the record's own pen.
        void Select(CPen& pen) { m_pOldPen = m_pDC->SelectObject(&pen); }
        void Select(CBrush& brush) { m_pOldBrush = m_pDC->SelectObject(&brush); }

    private:
        CDC* m_pDC;
        CPen* m_pOldPen = nullptr;
        CBrush* m_pOldBrush = nullptr;
    };

    std::optional<CPen> m_pen;
    std::optional<CBrush> m_brush;
    Selection m_selection;
};

// The renderer with the thread's transient objects when they are to be had, else with pens
// and brushes made for it.
template <class Render> bool WithTools(CDC* pDC, const Render& render) {
    TransientObjects objects(pDC);
    if (objects.IsActive()) {
        // Declared after objects, so it is destroyed first and can still call EndCall on them.
        render::TransientTools tools(objects);
        return render(tools);
    }
    MadeTools tools(pDC);
    return render(tools);
}

} // namespace

bool DrawLine(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
              CRotation* pRotation) {
    return WithTools(pDC, [&](auto& tools) {
        return render::Render<kLine>(pRecord, pDC, tools, ptPos, crColor, pRotation);
    });
}

bool DrawRectangle(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                   CRotation* pRotation) {
    return WithTools(pDC, [&](auto& tools) {
        // The opcode is a template argument, so the run-time value picks between two
        // instantiations; anything but kRectangle is drawn as kCycle.
        return pRecord[0] == kRectangle
                   ? render::Render<kRectangle>(pRecord, pDC, tools, ptPos, crColor, pRotation)
                   : render::Render<kCycle>(pRecord, pDC, tools, ptPos, crColor, pRotation);
    });
}

bool DrawArc(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
             CRotation* pRotation) {
    return WithTools(pDC, [&](auto& tools) {
        return render::Render<kArc>(pRecord, pDC, tools, ptPos, crColor, pRotation);
    });
}

bool DrawPolygon(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
                 CRotation* pRotation) {
    return WithTools(pDC, [&](auto& tools) {
        return render::Render<kPolygon>(pRecord, pDC, tools, ptPos, crColor, pRotation);
    });
}

template <LONG kOpcode>
bool DrawMade(const LONG* pRecord, CDC* pDC, const CPoint& ptPos, COLORREF crColor,
              CRotation* pRotation) {
    MadeTools tools(pDC);
    return render::Render<kOpcode>(pRecord, pDC, tools, ptPos, crColor, pRotation);
}
// The template's body is in this source file, so other sources can link only to the opcodes
// instantiated here; a new drawing kind needs its own line.
template bool DrawMade<kLine>(const LONG*, CDC*, const CPoint&, COLORREF, CRotation*);
template bool DrawMade<kRectangle>(const LONG*, CDC*, const CPoint&, COLORREF, CRotation*);
template bool DrawMade<kCycle>(const LONG*, CDC*, const CPoint&, COLORREF, CRotation*);
template bool DrawMade<kArc>(const LONG*, CDC*, const CPoint&, COLORREF, CRotation*);
template bool DrawMade<kPolygon>(const LONG*, CDC*, const CPoint&, COLORREF, CRotation*);

} // namespace pelmora::figure
