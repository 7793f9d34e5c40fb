// CFigureHeader and CFigure: an equipment symbol with its focus points and its primitive
// stream, and the process-wide registry of figures keyed by type code.
#pragma once

#include "module/Export.h"
#include "platform/Array.h"
#include "platform/Gdi.h"
#include "platform/MapWordToPtr.h"
#include "platform/Rect.h"
#include "platform/String.h"

#include <climits>

namespace pelmora::figure {

// The opcodes of a figure's primitive stream, with the words that follow each.
inline constexpr LONG kLine = 1;      // pen style, pen width, x1, y1, x2, y2
inline constexpr LONG kRectangle = 2; // fill mode, left, top, right, bottom
inline constexpr LONG kCycle = 3;     // fill mode, left, top, right, bottom of the ellipse's box
inline constexpr LONG kArc = 4;       // pie flag, left, top, right, bottom, start x, y, end x, y
inline constexpr LONG kPolygon = 5;   // fill mode, n, then n pairs x, y
inline constexpr LONG kNextColor = 7; // drawing moves on to the next colour of the caller's array
inline constexpr LONG kEnd = -9999;   // the stream ends here

// The kinds of record a stream holds, in one table: the keyword that starts one in a symbol
// file (none for the colour-group separator, which only a host's own stream holds), its
// opcode, and the words it takes, opcode included. A polygon's count (its third word) adds
// two words a point to its fixed part.
struct RecordKind {
    const char* lpszKeyword;
    LONG nOpcode;
    int nFixedWords;
    bool bPointList;
};
inline constexpr RecordKind kRecordKinds[] = {
    {"LINE", kLine, 7, false}, {"RECTANGLE", kRectangle, 6, false}, {"CYCLE", kCycle, 6, false},
    {"ARC", kArc, 10, false},  {"POLYGON", kPolygon, 3, true},      {nullptr, kNextColor, 1, false},
};

// The row of the table for an opcode, at compile time.
consteval const RecordKind& KindOf(LONG nOpcode) {
    for (const RecordKind& k : kRecordKinds)
        if (k.nOpcode == nOpcode)
            return k;
    throw "not an opcode of the record table";
}

// The longest point list a drawing takes, in words: its points' buffer and coordinates stay
// far inside the 32-bit range.
inline constexpr long long kMaxPointListWords = INT_MAX / 4;

// The words that a record of the kind takes, opcode included, at pRecord with nAvailable
// words left in the stream from it; 0 when the stream's end cuts it short, for a negative
// count and for a point list longer than kMaxPointListWords. The one length rule of the table,
// which RecordLength and the walk of every Draw run.
inline int WordsOf(const RecordKind& kind, const LONG* pRecord, int nAvailable) {
    long long nLength = kind.nFixedWords;
    if (kind.bPointList) {
        // The count is the third word.
        if (nAvailable < 3 || pRecord[2] < 0)
            return 0;
        nLength += 2 * (long long)pRecord[2];
        if (nLength > kMaxPointListWords)
            return 0;
    }
    return nLength > nAvailable ? 0 : int(nLength);
}

// The number of words of the record at nIndex, opcode included; 0 for the end marker, for an
// opcode the table does not know, and for a record that WordsOf refuses.
inline int RecordLength(const CDWordArray& data, int nIndex) {
    const int nSize = data.GetSize();
    if (nIndex < 0 || nIndex >= nSize)
        return 0;
    const LONG* pRecord = reinterpret_cast<const LONG*>(data.GetData()) + nIndex;
    for (const RecordKind& kind : kRecordKinds)
        if (kind.nOpcode == pRecord[0])
            return WordsOf(kind, pRecord, nSize - nIndex);
    return 0;
}

// The type code that a plant type other than 7 is drawn with.
inline WORD TypeCodeOf(WORD wPlantType) {
    if (wPlantType <= 6)
        return WORD(wPlantType + 1);
    if (wPlantType == 11)
        return 40;
    if (wPlantType < 500)
        return WORD(wPlantType + 53);
    return wPlantType;
}

class FigureRegistry;

} // namespace pelmora::figure

// The descriptive fields of a figure.
class PELMORA_API CFigureHeader {
public:
    CFigureHeader();
    CFigureHeader(const CFigureHeader& src);
    CFigureHeader& operator=(const CFigureHeader& src);
    ~CFigureHeader();

    CRect m_rcFigure;     // the symbol's rectangle in its own coordinates
    WORD m_wType;         // the type code: the figure's key in the registry
    WORD m_wParam;        // a second code, stored and copied, never interpreted
    float m_fLower;       // lower bound of the voltage range, kV
    float m_fUpper;       // upper bound of the voltage range, kV
    CString m_sBlockName; // the symbol's name, GBK
    COLORREF m_crColor;   // copied with the header, never read by the library
    int m_nFocus;         // the number of focus points
};

// A figure: the header, the focus points and the primitive stream. Every figure registers
// itself under its type code when it is built; the registry owns the registered figures
// until RemoveAllFigures.
class PELMORA_API CFigure : public CFigureHeader {
public:
    // Builds a figure and enters it in the registry under wType, taking the entry over when
    // the code already has one. nFocus points are allocated (none for 0 or less).
    CFigure(WORD wType, const char* lpszName, CRect& rcFigure, int nFocus);
    // Releases the stream, the focus points and the name; leaves the registry untouched.
    virtual ~CFigure();
    // Draws the stream with its origin at ptPos. The colour arrays hold at least one colour:
    // the records before the first colour-group separator use entry 0, group g uses entry g
    // while g < nColors and entry 0 otherwise. nTurn 1, 2 or 3 turns by nTurn half turns
    // (any other value does not rotate); an angle (radians) of 0 or NaN does not rotate.
    // The walk ends at the end marker, at an unknown opcode, at a record that the stream's
    // end cuts short, or when a pen or brush cannot be made. A pie's brush or a polygon's
    // point buffer that cannot be made raises the resource or memory exception, which passes
    // out of Draw.
    virtual void Draw(CDC* pDC, CPoint& ptPos, COLORREF* pColors, int nColors, int nTurn);
    virtual void Draw(CDC* pDC, CPoint& ptPos, COLORREF* pColors, int nColors, double dAngle);
    virtual void Draw(CDC* pDC, CPoint& ptPos, COLORREF crColor, double dAngle);
    CFigure(const CFigure&) = delete;
    CFigure& operator=(const CFigure&) = delete;

    // The figure's own stream, which the caller may read and change.
    CDWordArray* GetData();
    CString GetBlockName();
    CRect GetFigureRect();
    // Stores the point when 0 <= nIndex < m_nFocus; any other index changes nothing.
    void SetFocusPoint(int nIndex, int x, int y);
    // The focus point at the index, by reference. An index past the last point gives the last
    // one and a negative index the first; a figure without a reachable point answers a point
    // (0, 0) of its own.
    CPoint& GetFocus(int nIndex);

    // Destroys every registered figure and empties the registry.
    static void RemoveAllFigures();
    // The number of registered type codes.
    static int GetFigureCount();
    static CString GetFileName();
    static void SetFileName(const char* lpszPathName);
    static CString GetDefFileName();
    // The default symbol file name that GetDefFileName returns, exported as data too.
    static const char c_szDefFileName[];

    // Empties the registry and loads the symbol file; bShowMessage asks for the summary box.
    // Non-zero when the file opened and was read without an exception.
    static int OpenFigureFile(const char* lpszPathName, int bShowMessage);

    // The figure for a plant type: type 7 searches by voltage range, every other type is
    // mapped onto a type code. nullptr when there is none. Defined below as well, so that a
    // caller compiles the lookup by code into its own code.
    PELMORA_HOST_INLINE_BEGIN
    PELMORA_HOST_INLINE static CFigure* FindFigure(WORD wPlantType, float fVoltage);
    PELMORA_HOST_INLINE_END
    // The default plant type for a flag and a voltage.
    static WORD GetDefPlantType(int bFlag, float fVoltage);
    // The figure of the default plant type, or nullptr.
    static CFigure* GetDefaultFigure(int bFlag, float fVoltage);

    CPoint* m_pFocus;   // m_nFocus points, owned; nullptr when built with no points
    CDWordArray m_data; // the primitive stream, read as signed words

protected:
    static CMapWordToPtr c_shapes; // type code -> CFigure*
    static CString c_sPathName;    // the symbol file last recorded with SetFileName

private:
    // The registry's rules (entering, displacing, lookups, freeing) are kept by one class.
    friend class pelmora::figure::FigureRegistry;

    // The body of FindFigure.
    static CFigure* LookUp(WORD wPlantType, float fVoltage);
    // FindFigure for plant type 7.
    static CFigure* FindByVoltage(float fVoltage);

    int m_nFocusSize; // points allocated in m_pFocus, whatever m_nFocus says
    CPoint m_ptNone;  // what GetFocus answers when no point is reachable
};

// A host looks a figure up for every element it paints: the lookup by code, one probe of the
// registry's hash map, is compiled into the caller, and only the search by voltage calls into
// the library. FindFigure's definition here is for inlining only; the library's out-of-line
// copy runs the same body.
inline CFigure* CFigure::LookUp(WORD wPlantType, float fVoltage) {
    if (wPlantType == 7)
        return FindByVoltage(fVoltage);
    void* p = nullptr;
    return c_shapes.Lookup(pelmora::figure::TypeCodeOf(wPlantType), p) ? static_cast<CFigure*>(p)
                                                                       : nullptr;
}

#ifndef PELMORA_BUILDING_MODULE
PELMORA_HOST_INLINE_BEGIN
PELMORA_HOST_INLINE CFigure* CFigure::FindFigure(WORD wPlantType, float fVoltage) {
    return LookUp(wPlantType, fVoltage);
}
PELMORA_HOST_INLINE_END
#endif
