/*
 * Keeps a list of the drawing calls in the order they were made and draws nothing. The overrides
 * flatten their coordinates into a list of ints and pass them to Add, the one place where a record
 * is appended. Describe turns a record back into text and chooses by kind which of its fields to
 * print, because not every field means something for every kind.
 */
#include "platform/headless/RecordingTarget.h"

#include <cstdio>

namespace pelmora {

namespace {

std::vector<int> Box(const RECT& rc) {
    return {rc.left, rc.top, rc.right, rc.bottom};
}

// A COLORREF holds red in its lowest byte, so the digits come out in the other order: 0xFF8000
// gives "#0080FF".
std::string Hex(COLORREF cr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    return buf;
}

const char* KindName(DrawCall::Kind kind) {
    // Indexed by the enumerator without a check, so the names must stay in the order of
    // DrawCall::Kind and a new kind needs its name at the same place.
    static const char* const names[] = {"Line",     "Rectangle", "Ellipse",  "Polygon",
                                        "Arc",      "Pie",       "Text",     "FillSolid",
                                        "FillRect", "FrameRect", "FocusRect"};
    return names[kind];
}

} // namespace

void RecordingTarget::Add(DrawCall::Kind kind, std::vector<int> args, const DrawState& st,
                          COLORREF crFill, CString text) {
    // The record holds its own copy of the state, so later changes of pen or brush leave it as it
    // was.
    m_calls.push_back(DrawCall{kind, std::move(args), std::move(text), crFill, st});
}

void RecordingTarget::Line(const DrawState& st, POINT from, POINT to) {
    Add(DrawCall::Line, {from.x, from.y, to.x, to.y}, st);
}

void RecordingTarget::Rectangle(const DrawState& st, const RECT& rc) {
    Add(DrawCall::Rectangle, Box(rc), st);
}

void RecordingTarget::Ellipse(const DrawState& st, const RECT& rc) {
    Add(DrawCall::Ellipse, Box(rc), st);
}

void RecordingTarget::Polygon(const DrawState& st, const POINT* pts, int nCount) {
    std::vector<int> args;
    // A count of 0 records a polygon without arguments and leaves pts untouched.
    for (int i = 0; i < nCount; ++i) {
        args.push_back(pts[i].x);
        args.push_back(pts[i].y);
    }
    Add(DrawCall::Polygon, std::move(args), st);
}

void RecordingTarget::Arc(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    Add(DrawCall::Arc, {rc.left, rc.top, rc.right, rc.bottom, start.x, start.y, end.x, end.y}, st);
}

void RecordingTarget::Pie(const DrawState& st, const RECT& rc, POINT start, POINT end) {
    Add(DrawCall::Pie, {rc.left, rc.top, rc.right, rc.bottom, start.x, start.y, end.x, end.y}, st);
}

void RecordingTarget::Text(const DrawState& st, int x, int y, const CString& text) {
    Add(DrawCall::Text, {x, y}, st, 0, text);
}

void RecordingTarget::FillSolid(const RECT& rc, COLORREF cr) {
    // The call brings no DrawState, so the record gets a default one; the colour is kept in
    // crFill.
    Add(DrawCall::FillSolid, Box(rc), DrawState{}, cr);
}

void RecordingTarget::FillRect(const RECT& rc, const LOGBRUSH& brush) {
    Add(DrawCall::FillRect, Box(rc), DrawState{}, brush.lbColor);
}

void RecordingTarget::FrameRect(const RECT& rc, const LOGBRUSH& brush) {
    Add(DrawCall::FrameRect, Box(rc), DrawState{}, brush.lbColor);
}

void RecordingTarget::FocusRect(const RECT& rc) {
    Add(DrawCall::FocusRect, Box(rc), DrawState{});
}

// A line from (1, 2) to (3, 4) with pen style 0, width 1 and colour 0 gives "Line(1,2,3,4) pen
// 0/1/#000000".
std::string Describe(const DrawCall& call) {
    std::string s = KindName(call.kind);
    s += '(';
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i)
            s += ',';
        s += std::to_string(call.args[i]);
    }
    s += ')';
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on chained string sums.
    switch (call.kind) {
    case DrawCall::Text:
        // The text goes in as recorded, without conversion to UTF-8.
        s.append(" \"").append(call.text.GetString()).append("\" color ");
        s.append(Hex(call.state.crText));
        break;
    case DrawCall::FillSolid:
    case DrawCall::FillRect:
    case DrawCall::FrameRect:
        s.append(" ").append(Hex(call.crFill));
        break;
    case DrawCall::FocusRect:
        break;
    default:
        s.append(" pen ").append(std::to_string(call.state.pen.lopnStyle)).append("/");
        s.append(std::to_string(call.state.pen.lopnWidth.x)).append("/");
        s.append(Hex(call.state.pen.lopnColor));
        // Lines and arcs enclose no area, so their brush is left out.
        if (call.kind != DrawCall::Line && call.kind != DrawCall::Arc) {
            if (call.state.brush.lbStyle == BS_NULL)
                s.append(" brush null");
            else
                s.append(" brush ").append(Hex(call.state.brush.lbColor));
        }
        break;
    }
    return s;
}

} // namespace pelmora
