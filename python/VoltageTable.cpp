// pelmora.VoltageTable and pelmora.VoltageRange: a voltage-colour document and its rows.
#include "Figures.h"

#include <pybind11/stl.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace pelmora::python {

// As Python shows the number that `pelmora colors --json` prints for it. NaN and the
// infinities stay as they are.
double ShortFloat(float f) {
    // A NaN does not equal itself, so the comparison in the loop could not succeed for it.
    if (!std::isfinite(f))
        return double(f);
    char buf[32];
    // Takes the fewest digits that read back as the same float: 0.1f is done at six with "0.1",
    // while 16777216 gives 16777200 at six, 16777220 at seven and is right at eight. Nine digits
    // are enough for any float, so the last text is right even without a break.
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, double(f));
        if (std::strtof(buf, nullptr) == f)
            break;
    }
    // Parsed as a double, the text gives the number nearest to the short decimal; double(f) would
    // bring back the float's long tail of digits.
    return std::strtod(buf, nullptr);
}

namespace {

// The float that a Python number stands for, read from its shortest decimal as the tool reads
// a JSON number, so that a value that came from ShortFloat goes back to the same bits.
float ToFloat(double d) {
    if (!std::isfinite(d))
        return float(d);
    char buf[32];
    // Without a format, to_chars writes the shortest text that gives the same double back. It adds
    // no terminator, so one byte is held back for the zero that strtof needs.
    const auto result = std::to_chars(buf, buf + sizeof buf - 1, d);
    *result.ptr = '\0';
    // The decimal is rounded once, straight to float. A number beyond the float range, such as
    // 1e39, becomes an infinity here, which Kv checks for.
    return std::strtof(buf, nullptr);
}

// One row as Python holds it: a copy, written back to a table as a whole.
struct VoltageRange {
    float fLower = 0.0f;
    float fUpper = 0.0f;
    COLORREF cr = 0;
    // An int in memory, two bytes in the file; CheckWidth keeps the values that come from Python
    // within those two bytes.
    int nWidth = g_nDefWidth;
};

// The parameter is a long long so that the range is checked before narrowing: 4294967296 cut to an
// int would pass as 0. The text in what names the field in the message.
int CheckWidth(long long n, const std::string& what) {
    if (n < 0 || n > 65535)
        throw py::value_error(what + " must be a whole number from 0 to 65535");
    return int(n);
}

// A file held in memory, for the document's own Serialize to read the table from.
class MemoryFile : public CFile {
public:
    explicit MemoryFile(std::string bytes) : m_bytes(std::move(bytes)) {}
    // Hands out at most what is left: with 5 bytes remaining, a request for 8 returns 5 and the
    // next returns 0, which is how a CFile reports its end. m_nAt does not pass the size, so the
    // subtraction cannot wrap.
    UINT Read(void* lpBuf, UINT nCount) override {
        const size_t n = std::min<size_t>(nCount, m_bytes.size() - m_nAt);
        std::memcpy(lpBuf, m_bytes.data() + m_nAt, n);
        m_nAt += n;
        return UINT(n);
    }
    // The archive over this file is opened for loading, so a write is refused as on a read-only
    // file.
    void Write(const void*, UINT) override { AfxThrowFileException(CFileException::accessDenied); }

private:
    std::string m_bytes;
    size_t m_nAt = 0;
};

// Writes the lowest byte first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
void PutDword(std::string& out, DWORD n) {
    for (int i = 0; i < 4; ++i)
        out += char((n >> (8 * i)) & 0xFF);
}

// Copies the float's bits unchanged, so NaN and negative zero survive the trip through the
// document's reader.
void PutFloat(std::string& out, float f) {
    DWORD n;
    std::memcpy(&n, &f, 4);
    PutDword(out, n);
}

// The voltage-colour file of these rows and colours, in the layout CVoltDoc reads.
std::string FileBytes(const std::vector<VoltageRange>& rows, COLORREF crDC, COLORREF crDefault) {
    // The header is four DWORDs, 16 bytes, and each row takes 14, so two rows make 44 bytes. The
    // order of the fields is the format: a change here must match what CVoltDoc's Serialize reads.
    std::string out;
    PutDword(out, CVoltDoc::c_FileType);
    PutDword(out, crDC);
    PutDword(out, crDefault);
    PutDword(out, DWORD(rows.size()));
    for (const VoltageRange& r : rows) {
        // The upper limit comes before the lower one, the reverse of the order in VoltageRange.
        PutFloat(out, r.fUpper);
        PutFloat(out, r.fLower);
        PutDword(out, r.cr);
        // Low byte first, as in PutDword: a width of 258 becomes 02 01. CheckWidth's limit of
        // 65535 is what fits here.
        out += char(r.nWidth & 0xFF);
        out += char((r.nWidth >> 8) & 0xFF);
    }
    return out;
}

// A Python object around one CVoltDoc. Rows leave it as copies and come back as a whole list
// through SetTable, so changing a VoltageRange that Python holds does not touch the document. The
// methods that read or change the document do so inside WithLibrary.
class VoltageTable {
public:
    VoltageTable() : m_doc(std::make_unique<CVoltDoc>()) {}

    static std::unique_ptr<VoltageTable> Open(const py::object& path) {
        const CString sPath = PathArgument(path);
        const std::string text = PathText(path);
        auto table = std::make_unique<VoltageTable>();
        WithLibrary([&] {
            PythonBackend ui;
            // Unlike Symbols::Open, where messages may go with a good load, a single message here
            // makes the opening fail.
            const BOOL bOpened = Guarded([&] { return table->m_doc->OnOpenDocument(sPath); });
            // A file with the wrong magic number opens as an empty table after a notice; that
            // is a file this cannot read, as for the command-line tool.
            if (!bOpened || !ui.Messages().empty())
                throw LibraryError(
                    ui.JoinedMessages("cannot read '" + text + "' as a voltage-colour file"));
            // In MFC, OnOpenDocument leaves the path name to its caller. It is set once the
            // reading has succeeded, and both Path and a later save without a path depend on it.
            table->m_doc->SetPathName(sPath);
        });
        return table;
    }

    void Save(const py::object& path) {
        // Unset means that Python gave no path, and the document's own is used.
        std::optional<CString> sPath;
        if (!path.is_none())
            sPath = PathArgument(path);
        WithLibrary([&] {
            // SaveVoltDoc takes no path, so the target has to be put into the document first. It
            // stays there, and later saves without a path go to the same file.
            if (sPath)
                m_doc->SetPathName(*sPath);
            else if (m_doc->GetPathName().IsEmpty())
                throw py::value_error("the table has no file yet: give save(path)");
            PythonBackend ui;
            const int bSaved = Guarded([&] { return m_doc->SaveVoltDoc(); });
            // A message counts as a failure even when SaveVoltDoc returns true.
            if (!bSaved || !ui.Messages().empty())
                throw LibraryError(ui.JoinedMessages("cannot save the table"));
        });
    }

    std::optional<std::string> Path() {
        return WithLibrary([&]() -> std::optional<std::string> {
            if (m_doc->GetPathName().IsEmpty())
                return std::nullopt;
            return AfxToUtf8(m_doc->GetPathName());
        });
    }

    std::vector<VoltageRange> Ranges() {
        return WithLibrary([&] { return RowsLocked(); });
    }

    // Replaces the rows (and the two colours when given) through the document's own reader.
    void SetTable(const std::vector<VoltageRange>& rows, std::optional<COLORREF> crDC,
                  std::optional<COLORREF> crDefault) {
        WithLibrary([&] {
            // The bytes are complete before the old contents go. A colour that was not given is
            // read from the document here, ahead of DeleteContents, and so keeps its value.
            MemoryFile file(FileBytes(rows, crDC.value_or(m_doc->m_crDCColor),
                                      crDefault.value_or(m_doc->m_crDefColor)));
            PythonBackend ui;
            Guarded([&] {
                // The same order as when MFC opens a document: empty it, then let Serialize load.
                // The archive is declared after the file and inside the closure, so it is closed
                // while the file still exists.
                m_doc->DeleteContents();
                CArchive ar(&file, CArchive::load);
                m_doc->Serialize(ar);
            });
            // The new rows are not in any file yet; FromDict takes the flag back for a table it
            // has just made.
            m_doc->SetModifiedFlag(TRUE);
        });
    }

    std::string Color(double kv) {
        const COLORREF cr = WithLibrary([&] {
            // The backend gets the handler and the voltage as Python gave it, before the cast to
            // float, so for 0.4 the handler sees 0.4 and not the float's longer value.
            PythonBackend ui(m_handler, kv);
            const COLORREF c = Guarded([&] { return m_doc->GetVoltageColor(float(kv)); });
            // An exception from the handler is raised after the library call has returned; the
            // colour found in that case is dropped.
            ui.RethrowHandlerError();
            return c;
        });
        return FormatColor(cr);
    }

    int Width(double kv) {
        // No handler is passed on here, unlike in Color, which is why looking up a width asks
        // nothing.
        return WithLibrary([&] { return m_doc->GetVoltageWidth(float(kv)); });
    }

    std::string DcColor() {
        return FormatColor(WithLibrary([&] { return m_doc->m_crDCColor; }));
    }
    void SetDcColor(const py::handle& value) {
        // Parsed before the document is touched, so a bad colour raises with the old one still in
        // place.
        const COLORREF cr = ParseColor(value);
        WithLibrary([&] { m_doc->m_crDCColor = cr; });
    }
    std::string DefaultColor() {
        return FormatColor(WithLibrary([&] { return m_doc->m_crDefColor; }));
    }
    void SetDefaultColor(const py::handle& value) {
        const COLORREF cr = ParseColor(value);
        WithLibrary([&] { m_doc->m_crDefColor = cr; });
    }
    int Warning() {
        return WithLibrary([&] { return m_doc->IsWarning(); });
    }
    void SetWarning(int n) {
        WithLibrary([&] { m_doc->SetWarning(n); });
    }

    py::dict ToDict() {
        COLORREF crDC, crDefault;
        // The rows and both colours are read in one WithLibrary call, so they belong to the same
        // state of the table; the Python objects are built from the copies afterwards.
        const std::vector<VoltageRange> rows = WithLibrary([&] {
            crDC = m_doc->m_crDCColor;
            crDefault = m_doc->m_crDefColor;
            return RowsLocked();
        });
        py::list ranges;
        for (const VoltageRange& r : rows) {
            py::dict d;
            d["lower"] = Number(r.fLower);
            d["upper"] = Number(r.fUpper);
            d["color"] = FormatColor(r.cr);
            // The raw value is given beside the text because #RRGGBB has no room for the high
            // byte. Red is "#FF0000" and 255, since a COLORREF holds red in its lowest byte.
            d["colorref"] = r.cr;
            d["width"] = r.nWidth;
            ranges.append(d);
        }
        py::dict out;
        out["ranges"] = ranges;
        out["dc"] = ColorDict(crDC);
        out["default"] = ColorDict(crDefault);
        return out;
    }

    // The reverse of ToDict. Everything is checked into local values first and the table is made
    // last, so a wrong field leaves nothing half filled. Each helper gets the path of its value,
    // and an error can name, say, ranges[2].width.
    static std::unique_ptr<VoltageTable> FromDict(const py::handle& value) {
        std::vector<VoltageRange> rows;
        COLORREF crDC, crDefault;
        const py::dict root = Object(value, "the table");
        // Unknown fields are refused, so a misspelt name raises an error instead of being dropped
        // silently.
        Only(root, "the table", {"ranges", "dc", "default"});
        const py::handle ranges = Need(root, "ranges", "the table");
        // Strings and dicts can be iterated as well, so the type is tested before the loop.
        if (!py::isinstance<py::list>(ranges) && !py::isinstance<py::tuple>(ranges))
            throw py::value_error("ranges must be a list");
        size_t i = 0;
        for (const py::handle item : ranges) {
            const std::string path = "ranges[" + std::to_string(i++) + "]";
            const py::dict r = Object(item, path);
            Only(r, path, {"lower", "upper", "color", "colorref", "width"});
            VoltageRange row;
            row.fLower = Kv(Need(r, "lower", path), path + ".lower");
            row.fUpper = Kv(Need(r, "upper", path), path + ".upper");
            row.cr = DictColor(r, path);
            // Two checks in turn: 2.5 fails in Whole, 70000 in CheckWidth.
            row.nWidth =
                CheckWidth(Whole(Need(r, "width", path), path + ".width"), path + ".width");
            rows.push_back(row);
        }
        // Each name is paired with the address of its colour, so one body checks and fills both.
        // Neither may be missing, which means both are set by the time SetTable gets them.
        for (auto [name, pColor] : {std::pair{"dc", &crDC}, std::pair{"default", &crDefault}}) {
            const py::dict d = Object(Need(root, name, "the table"), name);
            Only(d, name, {"color", "colorref"});
            *pColor = DictColor(d, name);
        }
        auto table = std::make_unique<VoltageTable>();
        table->SetTable(rows, crDC, crDefault);
        // SetTable marks the table as modified; one that was just built starts out unmodified.
        WithLibrary([&] { table->m_doc->SetModifiedFlag(FALSE); });
        return table;
    }

    CVoltDoc& Document() { return *m_doc; }
    const py::object& Handler() const { return m_handler; }
    void SetHandler(py::object handler) {
        // Checked on assignment, so that a wrong object raises there and not in the middle of a
        // later lookup.
        if (!handler.is_none() && !PyCallable_Check(handler.ptr()))
            throw py::type_error("the handler is a callable that takes the voltage, or None");
        m_handler = std::move(handler);
    }

private:
    // The rows, with the library's lock held.
    std::vector<VoltageRange> RowsLocked() {
        // Ranges and ToDict call this from inside their own WithLibrary; ToDict does so to read
        // the colours under the same lock.
        std::vector<VoltageRange> rows;
        for (int i = 0; i < m_doc->m_voltages.GetSize(); ++i) {
            const CVoltage* p = m_doc->m_voltages.GetVoltage(i);
            // The values follow the order of the fields in VoltageRange: lower, upper, colour,
            // width.
            rows.push_back(VoltageRange{p->m_fLower, p->m_fUpper, p->m_crColor, p->m_nWidth});
        }
        return rows;
    }

    // A float as JSON holds it: None for what JSON cannot.
    static py::object Number(float f) {
        // Kv turns None back into NaN, so a NaN limit survives ToDict and FromDict.
        return std::isfinite(f) ? py::object(py::float_(ShortFloat(f))) : py::object(py::none());
    }
    static py::dict ColorDict(COLORREF cr) {
        py::dict d;
        d["color"] = FormatColor(cr);
        d["colorref"] = cr;
        return d;
    }
    static py::dict Object(const py::handle& v, const std::string& path) {
        if (!py::isinstance<py::dict>(v))
            throw py::value_error(path + " must be a dict");
        return py::reinterpret_borrow<py::dict>(v);
    }
    static void Only(const py::dict& d, const std::string& path,
                     std::initializer_list<const char*> names) {
        for (const auto& [key, value] : d) {
            // A key that is not a string is compared and reported by its text, so the key 1 is
            // named "1" in the error.
            const std::string k = py::str(key);
            bool bKnown = false;
            for (const char* n : names)
                bKnown = bKnown || k == n;
            if (!bKnown)
                throw py::value_error(path + ": unknown field \"" + k + "\"");
        }
    }
    static py::handle Need(const py::dict& d, const char* name, const std::string& path) {
        if (!d.contains(name))
            throw py::value_error(path + " needs the field \"" + name + "\"");
        // The handle is borrowed: it is good as long as the dict keeps the value, and the callers
        // use it while they hold that dict.
        return d[name];
    }
    static bool IsNumber(const py::handle& v) {
        // Python's bool is a kind of int, so True would otherwise count as the number 1.
        return !py::isinstance<py::bool_>(v) &&
               (py::isinstance<py::int_>(v) || py::isinstance<py::float_>(v));
    }
    // A number of kV; None stands for a value that is not a number, as in the JSON.
    static float Kv(const py::handle& v, const std::string& path) {
        if (v.is_none())
            return NAN;
        if (!IsNumber(v))
            throw py::value_error(path + " must be a number of kV");
        const float f = ToFloat(v.cast<double>());
        // Stops a Python nan or inf as well as a finite number too large for a float, such as
        // 1e39. None is thus the one way to a NaN limit.
        if (!std::isfinite(f))
            throw py::value_error(path + " is too large for a float");
        return f;
    }
    static long long Whole(const py::handle& v, const std::string& path) {
        // The bound lies below 2^53, where a double still holds every whole number exactly, so the
        // comparison with floor can be relied on. NaN fails that comparison because it differs
        // from itself, and the infinities fail the bound.
        if (!IsNumber(v) || v.cast<double>() != std::floor(v.cast<double>()) ||
            std::fabs(v.cast<double>()) > 9.0e15)
            throw py::value_error(path + " must be a whole number");
        return v.cast<long long>();
    }
    // "color" as #RRGGBB and "colorref" as 0x00BBGGRR: either, or both when they agree;
    // colorref keeps the high byte, which #RRGGBB cannot show.
    static COLORREF DictColor(const py::dict& d, const std::string& path) {
        const bool bColor = d.contains("color"), bRef = d.contains("colorref");
        if (!bColor && !bRef)
            throw py::value_error(path + " needs the field \"color\" or \"colorref\"");
        COLORREF crColor = 0;
        if (bColor) {
            const py::handle c = d["color"];
            // ParseColor is given integers elsewhere in this file, so the type is tested here: a
            // number belongs under colorref.
            if (!py::isinstance<py::str>(c))
                throw py::value_error(path + ".color must be a colour #RRGGBB");
            try {
                // The parser's own message does not know the field, so it is replaced by one with
                // the path.
                crColor = ParseColor(c);
            } catch (const py::value_error&) {
                throw py::value_error(path + ".color must be a colour #RRGGBB");
            }
        }
        if (!bRef)
            return crColor;
        const long long n = Whole(d["colorref"], path + ".colorref");
        // Checked while still a long long; the cast to COLORREF would cut 4294967296 down to 0.
        if (n < 0 || n > 0xFFFFFFFFLL)
            throw py::value_error(path + ".colorref must be a whole number from 0 to 4294967295");
        // The high byte is masked off for the comparison. "#FF0000" agrees with 255 and also with
        // 16777471 (0x010000FF), and the latter is returned with its high byte.
        if (bColor && (COLORREF(n) & 0xFFFFFF) != crColor)
            throw py::value_error(path + ".color and .colorref are not the same colour");
        return COLORREF(n);
    }

    std::unique_ptr<CVoltDoc> m_doc;
    py::object m_handler = py::none();
};

std::string RangeRepr(const VoltageRange& r) {
    // Laid out like a constructor call with the same argument names. Python's own repr writes the
    // limits, so 10 reads as 10.0. The high byte of the colour is not shown.
    return "VoltageRange(lower=" + py::repr(py::float_(ShortFloat(r.fLower))).cast<std::string>() +
           ", upper=" + py::repr(py::float_(ShortFloat(r.fUpper))).cast<std::string>() +
           ", color='" + FormatColor(r.cr) + "', width=" + std::to_string(r.nWidth) + ")";
}

} // namespace

CVoltDoc& DocumentOfTable(const py::handle& table, py::handle& handler) {
    // Both results belong to the Python object: the document lives as long as the table does, and
    // the borrowed handler until the table goes or gets another one.
    VoltageTable& t = py::cast<VoltageTable&>(table);
    handler = t.Handler();
    return t.Document();
}

void BindVoltageTable(py::module_& m) {
    // Bound before VoltageTable, so that the signatures pybind11 writes for the table can name
    // this class.
    py::class_<VoltageRange>(m, "VoltageRange",
                             "One row of a voltage-colour table: a span of kV with the colour "
                             "and line width of elements in it.")
        .def(py::init([](double lower, double upper, const py::object& color, long long width) {
                 // The arguments pass through the same conversions and checks as the property
                 // setters below, so a row cannot be built with a width that its setter would
                 // refuse.
                 return VoltageRange{ToFloat(lower), ToFloat(upper), ParseColor(color),
                                     CheckWidth(width, "width")};
             }),
             py::arg("lower"), py::arg("upper"), py::arg("color") = "#000000",
             py::arg("width") = g_nDefWidth)
        .def_property(
            "lower", [](const VoltageRange& r) { return ShortFloat(r.fLower); },
            [](VoltageRange& r, double d) { r.fLower = ToFloat(d); }, "lower limit, kV")
        .def_property(
            "upper", [](const VoltageRange& r) { return ShortFloat(r.fUpper); },
            [](VoltageRange& r, double d) { r.fUpper = ToFloat(d); }, "upper limit, kV")
        .def_property(
            "color", [](const VoltageRange& r) { return FormatColor(r.cr); },
            [](VoltageRange& r, const py::object& c) { r.cr = ParseColor(c); }, "'#RRGGBB'")
        .def_property(
            "colorref", [](const VoltageRange& r) { return r.cr; },
            [](VoltageRange& r, long long n) { r.cr = ParseColor(py::int_(n)); },
            "the colour as the file holds it, 0x00BBGGRR")
        .def_property(
            "width", [](const VoltageRange& r) { return r.nWidth; },
            [](VoltageRange& r, long long n) { r.nWidth = CheckWidth(n, "width"); }, "line width")
        .def("__eq__",
             [](const VoltageRange& a, const VoltageRange& b) {
                 // Compares the limits bit by bit: a row with a NaN limit equals its copy, which
                 // == on floats would deny, while 0.0 and -0.0 differ. The colours are compared
                 // with their high bytes, so two rows that print alike may be unequal.
                 return std::memcmp(&a.fLower, &b.fLower, 4) == 0 &&
                        std::memcmp(&a.fUpper, &b.fUpper, 4) == 0 && a.cr == b.cr &&
                        a.nWidth == b.nWidth;
             })
        .def("__repr__", &RangeRepr);

    py::class_<VoltageTable>(m, "VoltageTable",
                             "A voltage-colour table (a .Fig file): kV ranges with colours and "
                             "widths, a DC colour and a default colour.")
        .def(py::init<>(), "An empty table with the library's default colours.")
        .def_static("open", &VoltageTable::Open, py::arg("path"),
                    "Reads a voltage-colour file; pelmora.Error when it cannot be read.")
        .def("save", &VoltageTable::Save, py::arg("path") = py::none(),
             "Writes the table to the path, or back to the file it came from.")
        .def_property_readonly("path", &VoltageTable::Path)
        .def_property(
            "ranges", &VoltageTable::Ranges,
            [](VoltageTable& t, const std::vector<VoltageRange>& rows) {
                // With no colours given, SetTable carries the current DC and default colours over.
                // Appending to the list that ranges returns changes that list alone; the table
                // changes when a list is assigned.
                t.SetTable(rows, std::nullopt, std::nullopt);
            },
            "The rows in the table's order (copies; assign a list to change them).")
        .def("color", &VoltageTable::Color, py::arg("kv"),
             "The colour of the first range covering the voltage, as '#RRGGBB'. A voltage no "
             "range covers is asked about (see on_missing_voltage) while the warning countdown "
             "lasts, else it gets the default colour.")
        .def("width", &VoltageTable::Width, py::arg("kv"),
             "The line width for the voltage; nothing is asked.")
        .def_property("dc_color", &VoltageTable::DcColor, &VoltageTable::SetDcColor)
        .def_property("default_color", &VoltageTable::DefaultColor, &VoltageTable::SetDefaultColor)
        .def_property("warning", &VoltageTable::Warning, &VoltageTable::SetWarning,
                      "How many more times a missing voltage is asked about; 0: never.")
        .def_property("on_missing_voltage", &VoltageTable::Handler, &VoltageTable::SetHandler,
                      "None (the console answers No), or a callable that gets the voltage "
                      "in kV and returns True to open the editor or False. From color(kv) it "
                      "gets kv as given; while a diagram or a network is drawn, the voltage "
                      "of the question's text, to one decimal.")
        .def("to_dict", &VoltageTable::ToDict,
             "The table as `pelmora colors --json` prints it, as Python values.")
        .def_static("from_dict", &VoltageTable::FromDict, py::arg("table"),
                    "A table from to_dict's form; ValueError names a wrong field.")
        .def("__len__", [](VoltageTable& t) { return t.Ranges().size(); })
        .def("__repr__", [](VoltageTable& t) {
            // A table that was neither opened nor saved has no path and shows as (no file).
            const std::optional<std::string> path = t.Path();
            return "<pelmora.VoltageTable " +
                   (path ? "'" + *path + "'" : std::string("(no file)")) + ", " +
                   std::to_string(t.Ranges().size()) + " ranges>";
        });
}

} // namespace pelmora::python
