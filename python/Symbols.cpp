// pelmora.Symbols and pelmora.Figure: a symbol file's figures, their lookups and pictures.
#include "Figures.h"

#include <pybind11/stl.h>

#include <cmath>

namespace pelmora::python {
namespace {

using namespace pelmora::figure;

// The registry's map, which CFigure keeps for its own kind; never built.
struct Registry : CFigure {
    // A derived struct can reach the base's map; the reference makes changes through it changes to
    // the registry itself.
    static CMapWordToPtr& Map() { return c_shapes; }
};

// A snapshot of the registry in hash order, so a caller may alter the map while it goes through
// the result.
std::vector<std::pair<WORD, CFigure*>> Walk() {
    std::vector<std::pair<WORD, CFigure*>> walk;
    CMapWordToPtr& map = Registry::Map();
    for (POSITION pos = map.GetStartPosition(); pos;) {
        WORD wType;
        void* p;
        map.GetNextAssoc(pos, wType, p);
        // Null entries are left out, so a null from FigureSet::Find means that the code is absent.
        if (p)
            walk.emplace_back(wType, static_cast<CFigure*>(p));
    }
    return walk;
}

} // namespace

// The set owns its figures. Python handles and picture closures share the set, so this runs once
// the last of them is gone.
FigureSet::~FigureSet() {
    for (const auto& entry : m_walk)
        delete entry.second;
}

// Moves the loaded figures out of the registry into a set that owns them. The order and the hash
// size must be read before the clear; InstalledFigures needs both to rebuild the same walk.
std::shared_ptr<FigureSet> FigureSet::TakeRegistry() {
    auto set = std::make_shared<FigureSet>();
    set->m_walk = Walk();
    set->m_nHashSize = Registry::Map().GetHashTableSize();
    ClearRegistry();
    return set;
}

// Drops the entries without deleting the figures: the map holds plain pointers, so some set must
// own them by now.
void FigureSet::ClearRegistry() {
    Registry::Map().RemoveAll();
}

CFigure* FigureSet::Find(WORD wType) const {
    for (const auto& [w, p] : m_walk)
        if (w == wType)
            return p;
    return nullptr;
}

// Lends the set's figures to the registry for the library's own lookups. The set keeps ownership
// and must outlive this object.
InstalledFigures::InstalledFigures(const FigureSet& set) {
    // A table of the load's size gets the figures in the reverse of their walk order: with no
    // growth on the way, each chain then holds its keys as the load left them, and the walk
    // repeats the load's.
    CMapWordToPtr& map = Registry::Map();
    map.RemoveAll();
    if (set.m_nHashSize == 0)
        return;
    map.InitHashTable(set.m_nHashSize);
    // A new key goes to the head of its chain. A chain walked as A, B is filled with B, then A,
    // and so reads A, B again.
    for (auto it = set.m_walk.rbegin(); it != set.m_walk.rend(); ++it)
        map[it->first] = it->second;
    // Codes, pointers and order must all match. No destructor runs for a constructor that throws,
    // so the map is emptied here first.
    if (Walk() != set.m_walk) {
        map.RemoveAll();
        throw LibraryError("the symbol registry cannot be restored in its load's order");
    }
}

// Swaps each registered figure for a deep copy. The loop runs over Walk's snapshot, so replacing
// entries on the way does not disturb it, and the originals stay with their set.
void InstalledFigures::ReplaceByCopies() {
    for (const auto& [wType, pFigure] : Walk()) {
        CRect rc = pFigure->m_rcFigure;
        // The copy enters the registry in the original's place.
        CFigure* pCopy = new CFigure(wType, pFigure->m_sBlockName, rc, pFigure->m_nFocus);
        // Assigns the base part alone; the focus points and the stream lie outside it and are
        // copied one by one below.
        static_cast<CFigureHeader&>(*pCopy) = *pFigure;
        for (int i = 0; i < pFigure->m_nFocus; ++i) {
            const CPoint pt = pFigure->GetFocus(i);
            pCopy->SetFocusPoint(i, pt.x, pt.y);
        }
        const int nWords = pFigure->m_data.GetSize();
        // SetAt needs an index within the array's size, so the array is sized first.
        pCopy->m_data.SetSize(nWords);
        for (int i = 0; i < nWords; ++i)
            pCopy->m_data.SetAt(i, pFigure->m_data.GetAt(i));
    }
}

namespace {

// Both limits are needed: 16384 x 16384 would be four times kMaxPixels, so a picture 16384 wide
// can be at most 4096 high.
constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 64LL * 1024 * 1024;
constexpr int kMaxScale = 64;
constexpr int kMargin = 4; // figure units around the figure, as `pelmora render` leaves

// What Python holds for one figure: a plain pointer into the set, and a share of the set that
// keeps the pointer valid after the Symbols object is gone.
class Figure {
public:
    Figure(std::shared_ptr<FigureSet> set, CFigure* pFigure)
        : m_set(std::move(set)), m_pFigure(pFigure) {}

    int Code() const { return m_pFigure->m_wType; }
    std::string Name() const { return AfxToUtf8(m_pFigure->m_sBlockName); }
    py::tuple Rect() const {
        const CRect& rc = m_pFigure->m_rcFigure;
        return py::make_tuple(rc.left, rc.top, rc.right, rc.bottom);
    }
    // ShortFloat makes a stored 0.4f show as 0.4, not 0.4000000059604645.
    py::tuple Voltages() const {
        return py::make_tuple(ShortFloat(m_pFigure->m_fLower), ShortFloat(m_pFigure->m_fUpper));
    }
    std::vector<std::pair<int, int>> Focus() const {
        std::vector<std::pair<int, int>> points;
        for (int i = 0; i < m_pFigure->m_nFocus; ++i) {
            const CPoint pt = m_pFigure->GetFocus(i);
            points.emplace_back(pt.x, pt.y);
        }
        return points;
    }
    // The cast to LONG makes the words signed: 0xFFFFFFFF comes out as -1.
    std::vector<long> Stream() const {
        std::vector<long> words;
        for (int i = 0; i < m_pFigure->m_data.GetSize(); ++i)
            words.push_back(LONG(m_pFigure->m_data.GetAt(i)));
        return words;
    }

    // The figure alone, laid out as `pelmora render --code` lays it out: its turned rectangle
    // with a margin around it, scale pixels a unit.
    std::unique_ptr<Picture> MakePicture(double dAngle, const std::optional<int>& turn,
                                         const py::object& colors, int nScale,
                                         const std::string& style,
                                         const py::object& background) const {
        if (turn && (*turn < 0 || *turn > 3))
            throw py::value_error("turn is a turn number from 0 to 3 (half turns)");
        // An angle of 0.0 is also the default, so it passes beside a turn; turn=1 with angle=0.5
        // does not.
        if (turn && dAngle != 0.0)
            throw py::value_error("angle and turn exclude each other");
        if (!std::isfinite(dAngle))
            throw py::value_error("angle must be a finite number of radians");
        if (nScale < 1 || nScale > kMaxScale)
            throw py::value_error("scale is a whole number from 1 to " + std::to_string(kMaxScale));
        if (style != "exact" && style != "smooth")
            throw py::value_error("style is 'exact' or 'smooth', not '" + style + "'");
        std::vector<COLORREF> crs;
        // A string must be caught before the loop: it is iterable too, and "#FF0000" would be
        // parsed character by character.
        if (colors.is_none())
            crs.push_back(0x000000);
        else if (py::isinstance<py::str>(colors) || py::isinstance<py::int_>(colors))
            crs.push_back(ParseColor(colors));
        else
            for (const py::handle c : colors)
                crs.push_back(ParseColor(c));
        // An empty list gets this far; the closure below reads c[0] and relies on this check.
        if (crs.empty())
            throw py::value_error("colors holds at least one colour");
        std::optional<COLORREF> crBackground;
        if (!background.is_none())
            crBackground = ParseColor(background);

        // This angle serves the box alone; the drawing gets the turn number itself.
        const double dTurned = turn ? TurnAngle(*turn) : dAngle;
        const CRect box = TurnRect(m_pFigure->m_rcFigure, dTurned);
        // Both edges belong to the box, hence the + 1: from -10 to 10 is 21 units, 29 with the
        // margins, 58 pixels at scale 2. Doubles keep large coordinates from overflowing before
        // the limits are checked.
        const double w = (double(box.right) - box.left + 1 + 2 * kMargin) * nScale;
        const double h = (double(box.bottom) - box.top + 1 + 2 * kMargin) * nScale;
        if (w > kMaxSide || h > kMaxSide || w * h > double(kMaxPixels))
            throw py::value_error("figure " + std::to_string(Code()) +
                                  " is too large for a picture at this scale");
        // Moves the box's corner to the margin: with left at -10, x is 14, and the left edge lands
        // on 4. These are figure units; the scale goes to Picture separately.
        const CPoint pos(kMargin - box.left, kMargin - box.top);
        // A local copy, so that the closure does not capture this, which may be gone before the
        // picture.
        CFigure* pFigure = m_pFigure;
        // The set goes with the drawing, so the figure lives as long as the picture.
        return std::make_unique<Picture>(
            int(w), int(h), nScale, style == "smooth", crBackground,
            [set = m_set, pFigure, pos, crs, dAngle, turn](CDC& dc, QtPainterTarget&) {
                // The captures are const inside the closure, while Draw gets a pointer to
                // changeable colours. Fresh copies also start each drawing from the same values.
                CPoint at = pos;
                std::vector<COLORREF> c = crs;
                // A turn goes with the colour array even for one colour; an angle takes the array
                // for several colours and the plain colour for one.
                if (turn)
                    pFigure->Draw(&dc, at, c.data(), int(c.size()), *turn);
                else if (c.size() > 1)
                    pFigure->Draw(&dc, at, c.data(), int(c.size()), dAngle);
                else
                    pFigure->Draw(&dc, at, c[0], dAngle);
            });
    }

private:
    std::shared_ptr<FigureSet> m_set;
    CFigure* m_pFigure;
};

// One loaded symbol file. Its figures leave the registry right after the load, so several of these
// can exist side by side, and a lookup through the library puts them back for its duration.
class Symbols {
public:
    static std::unique_ptr<Symbols> Open(const py::object& path) {
        const CString sPath = PathArgument(path);
        auto symbols = std::make_unique<Symbols>();
        symbols->m_path = PathText(path);
        WithLibrary([&] {
            PythonBackend ui;
            int bLoaded = FALSE;
            try {
                bLoaded = Guarded([&] { return CFigure::OpenFigureFile(sPath, FALSE); });
            } catch (...) {
                // The returned set is dropped at once, which deletes the figures that the broken
                // load had registered.
                FigureSet::TakeRegistry();
                throw;
            }
            // Taken before the result is checked, so a failed load empties the registry too.
            // Messages alone do not fail a load; they are kept for Python.
            symbols->m_set = FigureSet::TakeRegistry();
            symbols->m_messages = ui.Messages();
            if (!bLoaded)
                throw LibraryError(
                    ui.JoinedMessages("cannot load '" + symbols->m_path + "' as a symbol file"));
        });
        return symbols;
    }

    const std::string& Path() const { return m_path; }
    const std::vector<std::string>& Messages() const { return m_messages; }
    const std::shared_ptr<FigureSet>& Set() const { return m_set; }

    // Searches the set directly, without the registry. The range is checked before the cast, since
    // WORD(65541) would be 5.
    std::optional<Figure> FindCode(int nCode) const {
        if (nCode < 0 || nCode > 65535)
            throw py::value_error("a type code is from 0 to 65535");
        if (CFigure* p = m_set->Find(WORD(nCode)))
            return Figure(m_set, p);
        return std::nullopt;
    }

    std::optional<Figure> FindPlant(int nPlantType, double kv) const {
        if (nPlantType < 0 || nPlantType > 65535)
            throw py::value_error("a plant type is from 0 to 65535");
        return Registered([&] { return CFigure::FindFigure(WORD(nPlantType), float(kv)); });
    }

    std::optional<Figure> Default(double kv, bool bFlag) const {
        return Registered([&] { return CFigure::GetDefaultFigure(bFlag ? 1 : 0, float(kv)); });
    }

    std::vector<Figure> All() const {
        std::vector<Figure> out;
        for (const auto& [w, p] : Sorted())
            out.emplace_back(m_set, p);
        return out;
    }
    std::vector<int> Codes() const {
        std::vector<int> out;
        for (const auto& [w, p] : Sorted())
            out.push_back(w);
        return out;
    }

private:
    // A lookup of the library's own, with this set in the registry.
    template <class F> std::optional<Figure> Registered(F&& lookup) const {
        // The registry holds the set's own pointers, so the result stays valid after installed is
        // gone.
        CFigure* p = WithLibrary([&] {
            InstalledFigures installed(*m_set);
            return lookup();
        });
        if (!p)
            return std::nullopt;
        return Figure(m_set, p);
    }
    // Sorts a copy, because the set must keep its load order for InstalledFigures. Codes are map
    // keys and so unique, which leaves no ties.
    std::vector<std::pair<WORD, CFigure*>> Sorted() const {
        std::vector<std::pair<WORD, CFigure*>> v = m_set->Figures();
        std::sort(v.begin(), v.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return v;
    }

    // Starts as an empty set, so Set() and the lookups have no null to deal with before a load.
    std::shared_ptr<FigureSet> m_set = std::make_shared<FigureSet>();
    std::string m_path;
    std::vector<std::string> m_messages;
};

} // namespace

// The caller gets a share of the set and can keep the figures beyond the Python object's life. An
// object of another type makes the cast throw.
std::shared_ptr<FigureSet> SetOfSymbols(const py::handle& symbols) {
    return py::cast<const Symbols&>(symbols).Set();
}

void BindSymbols(py::module_& m) {
    py::class_<Figure>(m, "Figure", "An equipment figure of a symbol file.")
        .def_property_readonly("code", &Figure::Code, "the type code")
        .def_property_readonly("name", &Figure::Name)
        .def_property_readonly("rect", &Figure::Rect, "(left, top, right, bottom), figure units")
        .def_property_readonly("voltages", &Figure::Voltages,
                               "(lower, upper) kV: the range plant type 7 finds it by")
        .def_property_readonly("focus", &Figure::Focus, "the connection points")
        .def_property_readonly("stream", &Figure::Stream, "the primitive stream's words")
        .def("picture", &Figure::MakePicture, py::arg("angle") = 0.0, py::arg("turn") = py::none(),
             py::arg("colors") = py::none(), py::arg("scale") = 1, py::arg("style") = "exact",
             py::arg("background") = "#FFFFFF",
             "The figure as a Picture, laid out as `pelmora render --code` does. colors: one "
             "colour, or one per colour group; background None leaves it transparent.")
        .def("__repr__", [](const Figure& f) {
            return "<pelmora.Figure " + std::to_string(f.Code()) + " '" + f.Name() + "'>";
        });

    // The two find overloads differ in their arguments: a lone code goes to FindCode, a plant type
    // with kv to FindPlant.
    py::class_<Symbols>(m, "Symbols", "The figures of a symbol file.")
        .def_static("open", &Symbols::Open, py::arg("path"),
                    "Reads a symbol file (GBK text); pelmora.Error when it cannot be loaded.")
        .def_property_readonly("path", &Symbols::Path)
        .def_property_readonly("messages", &Symbols::Messages,
                               "What the loader reported while reading (UTF-8).")
        .def("find", &Symbols::FindCode, py::arg("code"), "The figure of a type code, or None.")
        .def("find", &Symbols::FindPlant, py::arg("plant_type"), py::arg("kv"),
             "The figure for a plant type and a voltage, as the library looks it up, or None.")
        .def("default", &Symbols::Default, py::arg("kv") = 0.0, py::arg("flag") = false,
             "The figure of the default plant type for a voltage (flag: DC), or None.")
        .def_property_readonly("codes", &Symbols::Codes)
        .def("__len__", [](const Symbols& s) { return s.Set()->Figures().size(); })
        .def("__iter__", [](const Symbols& s) { return py::iter(py::cast(s.All())); })
        .def("__contains__",
             [](const Symbols& s, int nCode) {
                 // Out-of-range codes are simply not contained, where find raises ValueError; the
                 // test comes first so that 65536 cannot wrap to 0.
                 return nCode >= 0 && nCode <= 65535 && s.Set()->Find(WORD(nCode));
             })
        .def("__getitem__",
             [](const Symbols& s, int nCode) {
                 // The subscript is a type code, not a position. A code without a figure gives
                 // KeyError, one outside 0 to 65535 the ValueError of FindCode.
                 std::optional<Figure> f = s.FindCode(nCode);
                 if (!f)
                     throw py::key_error(std::to_string(nCode));
                 return *f;
             })
        .def("__repr__", [](const Symbols& s) {
            return "<pelmora.Symbols '" + s.Path() + "', " +
                   std::to_string(s.Set()->Figures().size()) + " figures>";
        });
}

} // namespace pelmora::python
