/*
 * Plays a small text language of drawing commands onto a device context, writes recorded draw
 * calls in the same language, and moves pixel arrays to and from PNG files. In playback, the text
 * is cut into lines, each line into words, and the words go to one Player that lives for the whole
 * run, so a pen or brush chosen on one line serves the later ones. The writer keeps to forms that
 * the player accepts, such as numeric pen styles and hexadecimal colors. Failures come back as
 * false, and playback can also give a message with the line number.
 */
#include "raster/CallList.h"

#include <png.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace pelmora::test {
namespace {

const std::map<std::string, int> kPenStyles = {{"solid", PS_SOLID},
                                               {"dash", PS_DASH},
                                               {"dot", PS_DOT},
                                               {"dashdot", PS_DASHDOT},
                                               {"dashdotdot", PS_DASHDOTDOT},
                                               {"null", PS_NULL},
                                               {"insideframe", PS_INSIDEFRAME}};

const std::map<std::string, int> kHatches = {
    {"horizontal", HS_HORIZONTAL}, {"vertical", HS_VERTICAL}, {"fdiagonal", HS_FDIAGONAL},
    {"bdiagonal", HS_BDIAGONAL},   {"cross", HS_CROSS},       {"diagcross", HS_DIAGCROSS}};

// Base 0 lets the prefix choose the radix: "0x10" gives 16, "010" gives 8 and "10" gives 10. The
// whole word must be used up, so "12a" fails because the end pointer stops at the "a". The empty
// test is needed because strtoll would leave the pointer at the terminator and pass it as 0.
bool Number(const std::string& s, long long& n) {
    if (s.empty())
        return false;
    char* pEnd = nullptr;
    n = std::strtoll(s.c_str(), &pEnd, 0);
    return *pEnd == '\0';
}

// The words of a line, commas counting as blanks, a comment left out.
std::vector<std::string> Words(std::string line) {
    // The cut is at the first '#' anywhere in the line, so a color has to be written as 0x... and
    // not with a leading '#'. "lineto 10,20 # edge" yields "lineto", "10" and "20".
    const size_t hash = line.find('#');
    if (hash != std::string::npos)
        line.resize(hash);
    for (char& c : line)
        if (c == ',')
            c = ' ';
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Owns the pen and brush it has selected into the context, since a GDI object must outlive its
// selection. The context and the callback are held by reference and must outlive the player.
class Player {
public:
    Player(CDC& dc, const std::function<void(COLORREF)>& onClear) : m_dc(dc), m_onClear(onClear) {}
    // The body runs before the members are destroyed, so the stock objects push out the owned pen
    // and brush while their handles are still alive. Other settings, such as fill mode and
    // background color, stay as the last command left them.
    ~Player() {
        m_dc.SelectStockObject(BLACK_PEN);
        m_dc.SelectStockObject(WHITE_BRUSH);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // One command; an empty string when it was played, the reason otherwise.
    std::string Play(const std::vector<std::string>& w) {
        std::vector<int> n;
        const std::string& cmd = w[0];
        // Parses the words from index "from" into n and demands exactly "count" of them, so
        // surplus words fail as well as absent ones. In the tests below it stands after the
        // command name, so n is filled only for the command that matched.
        auto numbers = [&](size_t from, size_t count) {
            n.clear();
            if (w.size() != from + count)
                return false;
            for (size_t i = from; i < w.size(); ++i) {
                long long v;
                if (!Number(w[i], v))
                    return false;
                n.push_back(int(v));
            }
            return true;
        };
        if (cmd == "pen") {
            long long style;
            // A style may be a name from the table or a plain number; ToCallList relies on the
            // second form.
            const auto it = kPenStyles.find(w.size() > 1 ? w[1] : "");
            if (it != kPenStyles.end())
                style = it->second;
            else if (w.size() < 2 || !Number(w[1], style))
                return "unknown pen style";
            if (!numbers(2, 2))
                return "pen STYLE WIDTH COLOR";
            auto pen = std::make_unique<CPen>(int(style), n[0], COLORREF(n[1]));
            // The new pen is selected before the move assignment deletes the old one; the other
            // order would delete a pen still in use.
            m_dc.SelectObject(pen.get());
            m_pen = std::move(pen);
        } else if (cmd == "brush") {
            const std::string kind = w.size() > 1 ? w[1] : "";
            auto brush = std::make_unique<CBrush>();
            if (kind == "solid" && numbers(2, 1)) {
                brush->CreateSolidBrush(COLORREF(n[0]));
            } else if (kind == "hatch" && w.size() == 4) {
                long long hatch, cr;
                const auto it = kHatches.find(w[2]);
                if (it != kHatches.end())
                    hatch = it->second;
                else if (!Number(w[2], hatch))
                    return "unknown hatch";
                if (!Number(w[3], cr))
                    return "brush hatch STYLE COLOR";
                brush->CreateHatchBrush(int(hatch), COLORREF(cr));
            } else if (kind == "white" || kind == "black" || kind == "null") {
                m_dc.SelectStockObject(kind == "white"   ? WHITE_BRUSH
                                       : kind == "black" ? BLACK_BRUSH
                                                         : NULL_BRUSH);
                // The stock brush is already selected here, so the owned one can be released.
                m_brush.reset();
                return {};
            } else {
                return "unknown brush";
            }
            // Creation reports failure through a null handle, and returning here keeps the earlier
            // brush selected and owned.
            if (!brush->GetSafeHandle())
                return "brush not made";
            m_dc.SelectObject(brush.get());
            m_brush = std::move(brush);
        } else if (cmd == "moveto" && numbers(1, 2)) {
            m_dc.MoveTo(n[0], n[1]);
        } else if (cmd == "lineto" && numbers(1, 2)) {
            m_dc.LineTo(n[0], n[1]);
        } else if (cmd == "rectangle" && numbers(1, 4)) {
            m_dc.Rectangle(n[0], n[1], n[2], n[3]);
        } else if (cmd == "ellipse" && numbers(1, 4)) {
            m_dc.Ellipse(n[0], n[1], n[2], n[3]);
        } else if ((cmd == "arc" || cmd == "pie" || cmd == "chord") && numbers(1, 8)) {
            auto call = cmd == "arc" ? &CDC::Arc : cmd == "pie" ? &CDC::Pie : &CDC::Chord;
            (m_dc.*call)(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
        } else if (cmd == "polygon" || cmd == "polyline") {
            long long count;
            // The count is in points, so twice as many numbers must follow: "polygon 3 0 0 10 0 5
            // 8" has 2 + 6 = 8 words. A count of 0 passes with no points.
            if (w.size() < 2 || !Number(w[1], count) || count < 0 || !numbers(2, size_t(2 * count)))
                return cmd + " N x1 y1 ...";
            std::vector<POINT> pts;
            for (size_t i = 0; i + 1 < n.size(); i += 2)
                pts.push_back(POINT{n[i], n[i + 1]});
            if (cmd == "polygon")
                m_dc.Polygon(pts.data(), int(pts.size()));
            else
                m_dc.Polyline(pts.data(), int(pts.size()));
        } else if (cmd == "fillmode" && w.size() == 2) {
            // Just "winding" is compared, and another word selects ALTERNATE; the next two
            // commands choose between their modes in the same way.
            m_dc.SetPolyFillMode(w[1] == "winding" ? WINDING : ALTERNATE);
        } else if (cmd == "arcdir" && w.size() == 2) {
            m_dc.SetArcDirection(w[1] == "cw" ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
        } else if (cmd == "bkmode" && w.size() == 2) {
            m_dc.SetBkMode(w[1] == "transparent" ? TRANSPARENT : OPAQUE);
        } else if (cmd == "bkcolor" && numbers(1, 1)) {
            m_dc.SetBkColor(COLORREF(n[0]));
        } else if (cmd == "clear" && numbers(1, 1)) {
            // Clearing is left to the caller's function, which receives the color; the context is
            // not touched here.
            m_onClear(COLORREF(n[0]));
        } else {
            return "unknown command or wrong arguments";
        }
        return {};
    }

private:
    CDC& m_dc;
    const std::function<void(COLORREF)>& m_onClear;
    std::unique_ptr<CPen> m_pen;
    std::unique_ptr<CBrush> m_brush;
};

// Keeps the low 24 bits and writes six digits, in COLORREF order with red in the lowest byte:
// RGB(255, 0, 0) becomes "0x0000FF". Number reads this back through the 0x prefix.
std::string Hex(COLORREF cr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", unsigned(cr & 0xFFFFFF));
    return buf;
}

} // namespace

// Stops at the first bad line, but what earlier lines drew stays. On each return the player's
// destructor puts stock objects back into the context. pError may be null and is written only on
// failure.
bool PlayCallList(const std::string& text, CDC& dc, const std::function<void(COLORREF)>& onClear,
                  std::string* pError) {
    Player player(dc, onClear);
    std::istringstream in(text);
    int nLine = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in the message matches the text as seen
        // in an editor.
        ++nLine;
        const std::vector<std::string> words = Words(line);
        // Play reads the first word without a check, so an empty list must not reach it.
        if (words.empty())
            continue;
        const std::string why = player.Play(words);
        if (!why.empty()) {
            if (pError)
                *pError = "line " + std::to_string(nLine) + ": " + why + ": " + line;
            return false;
        }
    }
    return true;
}

bool ToCallList(const std::vector<DrawCall>& calls, std::string& out) {
    // The last pen and brush lines written; a new line goes out only when its text differs from
    // these.
    std::string pen = "pen solid 1 0x000000", brush = "brush white";
    std::string text;
    for (const DrawCall& call : calls) {
        const LOGPEN& lp = call.state.pen;
        std::string p = "pen " + std::to_string(lp.lopnStyle) + " " +
                        std::to_string(lp.lopnWidth.x) + " " + Hex(lp.lopnColor);
        // A null pen draws nothing, so one fixed spelling keeps differences in its width or color
        // from producing extra lines.
        if (lp.lopnStyle == UINT(PS_NULL))
            p = "pen null 1 0x000000";
        const LOGBRUSH& lb = call.state.brush;
        std::string b = lb.lbStyle == BS_NULL    ? "brush null"
                        : lb.lbStyle == BS_SOLID ? "brush solid " + Hex(lb.lbColor)
                                                 : "";
        // Brushes other than null and solid cannot be written, and this is tested before the kind
        // of call, so such a brush also fails a line or an arc.
        if (b.empty())
            return false;
        if (p != pen)
            text += (pen = p) + "\n";
        // Lines and arcs have no interior, so their brush is neither written nor remembered. With
        // a red rectangle, a line carrying a blue brush and another red rectangle, the red brush
        // is written once.
        const bool bBrush = call.kind != DrawCall::Line && call.kind != DrawCall::Arc;
        if (bBrush && b != brush)
            text += (brush = b) + "\n";
        std::string args;
        for (int v : call.args) {
            args += ' ';
            args += std::to_string(v);
        }
        switch (call.kind) {
        case DrawCall::Line:
            text += "moveto " + std::to_string(call.args[0]) + " " + std::to_string(call.args[1]) +
                    "\nlineto " + std::to_string(call.args[2]) + " " +
                    std::to_string(call.args[3]) + "\n";
            break;
        case DrawCall::Rectangle:
            text += "rectangle" + args + "\n";
            break;
        case DrawCall::Ellipse:
            text += "ellipse" + args + "\n";
            break;
        case DrawCall::Arc:
            text += "arc" + args + "\n";
            break;
        case DrawCall::Pie:
            text += "pie" + args + "\n";
            break;
        case DrawCall::Polygon:
            // The arguments are x, y pairs, so six values give "polygon 3" followed by the six
            // numbers.
            text += "polygon " + std::to_string(call.args.size() / 2) + args + "\n";
            break;
        default:
            return false;
        }
    }
    // Assigned only once every call has been converted, so a failure leaves the caller's string as
    // it was.
    out = text;
    return true;
}

// The size stands in a '#' line, which playback skips as a comment. It must open the text, since
// sscanf matches from the first character; "# size 64 48" gives 64 and 48.
bool CallListSize(const std::string& text, int& nWidth, int& nHeight) {
    return std::sscanf(text.c_str(), "# size %d %d", &nWidth, &nHeight) == 2;
}

bool ReadPng(const std::string& path, int& nWidth, int& nHeight, std::vector<COLORREF>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it:
    // three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The outputs are set only after a complete read, so a failed one leaves them alone. A row
    // stride of 0 means rows without padding, which is why pixel i starts at byte 3 * i.
    nWidth = int(image.width);
    nHeight = int(image.height);
    pixels.resize(size_t(nWidth) * size_t(nHeight));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return true;
}

// The pixels run row by row from the top and must number at least nWidth * nHeight, because libpng
// reads that many from the buffer whatever its length. The top byte of each COLORREF is dropped.
bool WritePng(const std::string& path, int nWidth, int nHeight,
              const std::vector<COLORREF>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(nWidth);
    image.height = png_uint_32(nHeight);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb;
    for (COLORREF cr : pixels) {
        rgb.push_back(GetRValue(cr));
        rgb.push_back(GetGValue(cr));
        rgb.push_back(GetBValue(cr));
    }
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

} // namespace pelmora::test
