// GDI call lists in the command language of the gdi-render tool, which draws them with real
// GDI: played on a device context here, and written from the calls a recording target kept.
#pragma once

#include "platform/Gdi.h"
#include "platform/headless/RecordingTarget.h"

#include <functional>
#include <string>
#include <vector>

namespace pelmora::test {

// Plays the call list on the context: pens and brushes are created and selected as the
// commands say, and released at the end. `clear COLOR` calls onClear. False, with the line
// and the reason in *pError, for a command this player does not know.
bool PlayCallList(const std::string& text, CDC& dc, const std::function<void(COLORREF)>& onClear,
                  std::string* pError);

// The recorded calls as a call list: a pen or brush command whenever the state changes, then
// the call. False for a call that has no counterpart in the command language (text, fills).
bool ToCallList(const std::vector<DrawCall>& calls, std::string& out);

// The "# size W H" line at the head of a call list; false when there is none.
bool CallListSize(const std::string& text, int& nWidth, int& nHeight);

// An 8-bit RGB (or RGBA) PNG as COLORREFs, row by row; false when it cannot be read.
bool ReadPng(const std::string& path, int& nWidth, int& nHeight, std::vector<COLORREF>& pixels);
bool WritePng(const std::string& path, int nWidth, int nHeight,
              const std::vector<COLORREF>& pixels);

} // namespace pelmora::test
