// pelmora.Picture, and pelmora.diagram, which paints a single-line diagram as a host does.
#include "Figures.h"

#include "Diagram.h"
#include "Network.h"
#include "Scene.h"

#include <pybind11/stl.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <filesystem>

namespace pelmora::python {

// Width and height are the finished size in pixels, with the scale already multiplied in by the
// caller: a scene of 300 x 200 at scale 2 arrives as 600 x 400. The draw function is kept and runs
// again for each form asked for, long after the maker has returned, so it must own whatever it
// paints.
Picture::Picture(int nWidth, int nHeight, int nScale, bool bSmooth,
                 std::optional<COLORREF> background, DrawFunction draw)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_nScale(nScale), m_bSmooth(bSmooth),
      m_background(background), m_draw(std::move(draw)) {}

// Each call builds a new writer from the const members, so no drawing state carries over from one
// form to the next. Smoothing is a parameter, not m_bSmooth, because the vector forms may override
// the picture's own setting.
PictureWriter Picture::Writer(bool bSmooth) const {
    PictureWriter writer(m_nWidth, m_nHeight);
    writer.SetScale(m_nScale);
    writer.SetSmooth(bSmooth);
    // Without a background the writer still gets white, together with the transparent flag; the
    // flag is what tells the two cases apart.
    writer.SetBackground(m_background.value_or(0xFFFFFF));
    writer.SetTransparent(!m_background);
    return writer;
}

// StartQt comes before the GIL is released, since its static flag has no lock of its own. The
// inner block ends before the array is made, because creating a Python object needs the GIL back.
py::array_t<std::uint8_t> Picture::Image() const {
    StartQt();
    QImage image;
    {
        py::gil_scoped_release nogil;
        // RGBA8888 fixes the byte order in memory as R, G, B, A on every platform, which is the
        // order of the array's last axis. Converting a null image gives a null image, so the test
        // after the block still catches a failed one.
        image = Guarded([&] {
                    return Writer(m_bSmooth).Image(m_draw);
                }).convertToFormat(QImage::Format_RGBA8888);
    }
    if (image.isNull())
        throw LibraryError("a picture of " + std::to_string(m_nWidth) + " x " +
                           std::to_string(m_nHeight) + " pixels is too large to make");
    py::array_t<std::uint8_t> out({image.height(), image.width(), 4});
    std::uint8_t* p = out.mutable_data();
    // Rows are copied one by one because the array is tightly packed while a QImage row has a
    // stride of its own. At a width of 100 a row takes 400 bytes, and row 3 starts at byte 1200 of
    // the array.
    const size_t nRow = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(p + size_t(y) * nRow, image.constScanLine(y), nRow);
    return out;
}

// The bytes and the flag live outside the inner block: drawing and encoding run without the GIL,
// while the Python bytes object is made once it is held again.
py::bytes Picture::Png() const {
    StartQt();
    QByteArray bytes;
    bool bSaved;
    {
        py::gil_scoped_release nogil;
        const QImage image = Guarded([&] { return Writer(m_bSmooth).Image(m_draw); });
        QBuffer buffer(&bytes);
        // The order of the tests matters: a null image stops the chain before the buffer is
        // opened, and any failed step ends in the one error below.
        bSaved = !image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
    }
    if (!bSaved)
        throw LibraryError("cannot make a PNG of " + std::to_string(m_nWidth) + " x " +
                           std::to_string(m_nHeight) + " pixels");
    return py::bytes(bytes.constData(), size_t(bytes.size()));
}

// The GIL stays released until the function returns, so the result is a std::string and the
// callers turn it into Python objects. Locals go in reverse order: the file closes first, then the
// scratch folder is deleted with its contents, then the GIL is taken back.
std::string Picture::VectorFile(const char* lpszSuffix, bool bSmooth) const {
    StartQt();
    py::gil_scoped_release nogil;
    QTemporaryDir dir;
    if (!dir.isValid())
        throw LibraryError("cannot make a scratch folder");
    const QString path = dir.filePath(QStringLiteral("picture.") + QLatin1String(lpszSuffix));
    QString why;
    // Two kinds of failure meet here: a framework exception leaves Guarded as a LibraryError,
    // while a plain false result brings its reason in why.
    if (!Guarded([&] { return Writer(bSmooth).Write(path, m_draw, &why); }))
        throw LibraryError(why.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LibraryError("cannot read the scratch picture back");
    const QByteArray bytes = file.readAll();
    // The length is given explicitly because a PDF may hold NUL bytes, at which a C string would
    // end.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string Picture::SvgText() const {
    // An SVG holds the shapes as paths, not the pixels of one resolution.
    return VectorFile("svg", true);
}

py::bytes Picture::Svg() const {
    return py::bytes(SvgText());
}

py::bytes Picture::Pdf() const {
    // Either flag is enough. The pictures made below set the PDF flag, so their PDF is smooth even
    // when smooth=False keeps the PNG unsmoothed.
    return py::bytes(VectorFile("pdf", m_bSmooth || m_bSmoothPdf));
}

namespace {

// A file named by the diagram: relative to the diagram's folder.
std::string Beside(const std::string& folder, const std::string& name) {
    // With folder "grids", "a.Fig" becomes "grids/a.Fig", while "/lib/a.Fig" stays as it is. An
    // empty folder, as for a diagram given as text, leaves the name relative to the working
    // directory.
    const std::filesystem::path p(name);
    if (p.is_absolute() || folder.empty())
        return name;
    return (std::filesystem::path(folder) / p).string();
}

// Needs the GIL, since it goes through a Python string to share PathArgument's checks: a NUL or a
// character outside GBK raises ValueError.
CString GbkPath(const std::string& utf8) {
    return PathArgument(py::str(utf8));
}

// Separates paths from library objects. Whatever is neither None nor a path goes on to
// DocumentOfTable or SetOfSymbols.
bool IsPath(const py::object& o) {
    return py::isinstance<py::str>(o) || py::hasattr(o, "__fspath__");
}

// The voltage table and the symbols of one picture: the objects given, or files, read once
// the library's lock is held.
class Inputs {
public:
    // With the GIL: the objects, or the paths to read (the defaults when none is given).
    // With bTableOptional, a default table that does not exist leaves every voltage in the
    // default colour.
    Inputs(const py::object& table, const py::object& symbols, const std::string& defaultTable,
           const std::string& defaultSymbols, bool bTableOptional = false) {
        if (!table.is_none() && !IsPath(table)) {
            // Both the document and its handler are borrowed here; the caller's table argument has
            // to outlive this object.
            m_pDoc = &DocumentOfTable(table, m_handler);
        } else {
            m_tablePath = table.is_none() ? defaultTable : PathText(table);
            m_sTablePath = GbkPath(m_tablePath);
            m_ownDoc = std::make_unique<CVoltDoc>();
            m_pDoc = m_ownDoc.get();
            // Only a table that was not named may be absent. A path the caller gave is always
            // read, so a wrong one is reported and not passed over.
            m_bReadTable =
                !(table.is_none() && bTableOptional && !std::filesystem::exists(m_tablePath));
        }
        if (!symbols.is_none() && !IsPath(symbols)) {
            m_given = SetOfSymbols(symbols);
        } else {
            m_symbolsPath = symbols.is_none() ? defaultSymbols : PathText(symbols);
            m_sSymbolsPath = GbkPath(m_symbolsPath);
        }
    }

    // With the lock: reads the table when it is a file, and puts figures of the picture's own
    // in the registry, copies of the given ones or a load of the file, since a host changes
    // the streams it draws (colour groups) after each load.
    void Load() {
        // Messages count as failure even when the open call reports success. The backend lives
        // only inside this block, so the previous one is back before the symbols are loaded.
        if (m_ownDoc && m_bReadTable) {
            PythonBackend ui;
            if (!Guarded([&] { return m_ownDoc->OnOpenDocument(m_sTablePath); }) ||
                !ui.Messages().empty())
                throw LibraryError(ui.JoinedMessages("cannot read '" + m_tablePath +
                                                     "' as a voltage-colour file"));
        }
        if (m_given) {
            // The given set lends its figures to the registry just long enough to be copied.
            // TakeRegistry then moves the copies into m_figures, and the destructor of installed
            // clears a registry that is already empty. The caller's figures keep their streams
            // unchanged.
            InstalledFigures installed(*m_given);
            installed.ReplaceByCopies();
            m_figures = FigureSet::TakeRegistry();
        } else {
            PythonBackend ui;
            int bLoaded = FALSE;
            try {
                bLoaded = Guarded([&] { return CFigure::OpenFigureFile(m_sSymbolsPath, FALSE); });
            } catch (...) {
                // A load that throws may have registered some figures already. Taking them into a
                // set that is dropped at once leaves the registry empty, as it must be between
                // calls.
                FigureSet::TakeRegistry();
                throw;
            }
            // Taken before the result is checked, so that a load that fails without throwing
            // leaves the registry empty too.
            m_figures = FigureSet::TakeRegistry();
            if (!bLoaded || !ui.Messages().empty())
                throw LibraryError(
                    ui.JoinedMessages("cannot load '" + m_symbolsPath + "' as a symbol file"));
        }
    }

    CVoltDoc& Document() { return *m_pDoc; }
    py::handle Handler() const { return m_handler; }
    const std::shared_ptr<FigureSet>& Figures() const { return m_figures; }

private:
    // Points at either the caller's document or m_ownDoc, and does not own it.
    CVoltDoc* m_pDoc = nullptr;
    py::handle m_handler;
    std::unique_ptr<CVoltDoc> m_ownDoc;
    bool m_bReadTable = true;
    std::string m_tablePath, m_symbolsPath;
    CString m_sTablePath, m_sSymbolsPath;
    std::shared_ptr<FigureSet> m_given, m_figures;
};

// Runs the host's resolution of a picture (f, with the inputs' figures in the registry and the
// table's question handler as the UI backend); the handler's exception comes out after it.
template <class F> void Resolve(Inputs& inputs, F&& f) {
    // Load comes first because it uses the registry and installs backends of its own. The inner
    // block then clears the registry before the handler's exception is raised again, and also when
    // f throws. f runs without the GIL and must not touch Python objects; the backend takes the
    // GIL itself to call the handler.
    WithLibrary([&] {
        inputs.Load();
        PythonBackend ui(inputs.Handler());
        {
            InstalledFigures installed(*inputs.Figures());
            Guarded(f);
        }
        ui.RethrowHandlerError();
    });
}

// None means transparent; it is not the same as leaving the argument out, which gives the default
// "#FFFFFF".
std::optional<COLORREF> Background(const py::object& background) {
    if (background.is_none())
        return std::nullopt;
    return ParseColor(background);
}

// Arguments are checked first, then the diagram is parsed, the table and symbols are loaded, and
// the scene is built under the lock. Nothing is painted here; the returned picture does that on
// request.
std::unique_ptr<Picture> MakeDiagram(const py::object& source, const py::object& table,
                                     const py::object& symbols, int nScale, bool bSmooth,
                                     const py::object& background) {
    if (nScale < 1 || nScale > 8)
        throw py::value_error("scale is a whole number from 1 to 8");
    const std::optional<COLORREF> crBackground = Background(background);

    // Text holds a line break; anything else names a file.
    const bool bText = py::isinstance<py::str>(source) &&
                       source.cast<std::string>().find('\n') != std::string::npos;
    // The placeholder name only serves error messages. Folder stays empty for text, so files that
    // it names are looked up from the working directory.
    const std::string name = bText ? "<diagram>" : PathText(source);
    std::string error, folder;
    std::optional<diagram::Diagram> d;
    if (bText) {
        // The text is copied out of the Python object while the GIL is still held; the parser then
        // works on the C++ string alone.
        const std::string text = source.cast<std::string>();
        py::gil_scoped_release nogil;
        diagram::Error e;
        d = diagram::ParseDiagram(text, e);
        if (!d)
            error = diagram::FormatError(name, e);
    } else {
        folder = std::filesystem::path(name).parent_path().string();
        py::gil_scoped_release nogil;
        d = diagram::ReadDiagramFile(name, error);
    }
    if (!d)
        throw LibraryError(error);

    // By default the files the diagram names, else the default names, beside it.
    Inputs inputs(
        table, symbols,
        Beside(folder,
               d->voltageColors.empty() ? AfxToUtf8(CVoltDoc::GetDefFileName()) : d->voltageColors),
        Beside(folder, d->figures.empty() ? AfxToUtf8(CFigure::GetDefFileName()) : d->figures));
    // Shared, because the draw function below keeps the scene after this function has returned.
    std::shared_ptr<diagram::Scene> scene;
    diagram::Error e;
    // Build runs only if ApplyGroups succeeds. Both report through e, so a scene that is still
    // null afterwards means that e holds the reason.
    Resolve(inputs, [&] {
        std::optional<diagram::Scene> built;
        if (diagram::ApplyGroups(*d, e))
            built = diagram::Scene::Build(*d, inputs.Document(), e);
        if (built)
            scene = std::make_shared<diagram::Scene>(std::move(*built));
    });
    if (!scene)
        throw LibraryError(diagram::FormatError(name, e));

    // The lambda captures the figure set without using it, to keep the figures alive as long as
    // the picture. The table document is not captured and may go with inputs at return, so
    // painting must not depend on it.
    auto picture = std::make_unique<Picture>(
        scene->Width() * nScale, scene->Height() * nScale, nScale, bSmooth, crBackground,
        [figures = inputs.Figures(), scene](CDC& dc, QtPainterTarget& target) {
            scene->Paint(dc, target);
        });
    // Vector files get vector shapes; a PNG keeps the original pixels unless asked.
    picture->SetSmoothPdf(true);
    picture->SetMissing(scene->MissingVoltages());
    return picture;
}

std::unique_ptr<Picture> MakeNetwork(const py::object& source, const py::object& table,
                                     const py::object& symbols, const py::object& layout,
                                     const std::string& labels, int nScale, bool bSmooth,
                                     const py::object& background) {
    if (nScale < 1 || nScale > 8)
        throw py::value_error("scale is a whole number from 1 to 8");
    // The label mode is settled before any file is read, so a misspelt word fails at once with
    // ValueError.
    network::Labels eLabels;
    if (labels == "auto")
        eLabels = network::Labels::Auto;
    else if (labels == "all")
        eLabels = network::Labels::All;
    else if (labels == "none")
        eLabels = network::Labels::None;
    else
        throw py::value_error("labels is 'auto', 'all' or 'none', not '" + labels + "'");
    const std::optional<COLORREF> crBackground = Background(background);
    const std::string path = PathText(source);
    // An empty path stands for automatic layout, so layout="" behaves like None.
    const std::string layoutPath = layout.is_none() ? std::string() : PathText(layout);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The final true makes the default table optional, unlike in MakeDiagram, where a missing one
    // is an error.
    Inputs inputs(table, symbols, Beside(folder, AfxToUtf8(CVoltDoc::GetDefFileName())),
                  Beside(folder, AfxToUtf8(CFigure::GetDefFileName())), true);

    std::string error;
    std::optional<network::Case> c;
    {
        py::gil_scoped_release nogil;
        c = network::ReadCaseFile(path, error);
    }
    if (!c)
        throw LibraryError(error);
    std::optional<std::vector<network::Point>> at;
    std::shared_ptr<network::NetworkScene> scene;
    // On a failed layout the lambda returns early; scene stays null and error carries the reason
    // to the check after Resolve.
    Resolve(inputs, [&] {
        // The layout runs under the lock: Graphviz keeps state of its own.
        at = layoutPath.empty() ? network::LayOut(*c, network::Engine::Auto, error)
                                : network::ReadLayoutFile(layoutPath, *c, error);
        if (!at)
            return;
        // Runs while the registry holds this picture's own figures, before the scene is built from
        // them, so a change to those figures does not reach the caller's Symbols object.
        network::SplitTransformerWindings();
        scene = std::make_shared<network::NetworkScene>(
            network::NetworkScene::Build(*c, *at, inputs.Document(), eLabels));
    });
    if (!scene)
        throw LibraryError(error);
    // The limit applies to the scaled size: a side of 4096 at scale 4 gives exactly 16384 and
    // passes, while 5000 at scale 4 gives 20000 and is refused. The size is known only once the
    // layout has been made, so the check cannot come earlier.
    if (1LL * scene->Width() * nScale > 16384 || 1LL * scene->Height() * nScale > 16384)
        throw LibraryError("the picture would be " + std::to_string(scene->Width() * nScale) +
                           " x " + std::to_string(scene->Height() * nScale) +
                           " pixels, more than 16384 a side");
    // As for a diagram, the captured figure set and scene are what keep later drawing possible
    // once inputs is gone.
    auto picture = std::make_unique<Picture>(
        scene->Width() * nScale, scene->Height() * nScale, nScale, bSmooth, crBackground,
        [figures = inputs.Figures(), scene](CDC& dc, QtPainterTarget& target) {
            scene->Paint(dc, target);
        });
    picture->SetSmoothPdf(true);
    picture->SetMissing(scene->MissingVoltages());
    picture->SetNotes(scene->Notes());
    return picture;
}

} // namespace

void BindPictures(py::module_& m) {
    py::class_<Picture>(m, "Picture", "A picture, made in the form asked for.")
        .def_property_readonly("width", &Picture::Width, "pixels")
        .def_property_readonly("height", &Picture::Height, "pixels")
        .def_property_readonly(
            "missing_voltages",
            [](const Picture& p) {
                // Widening a float directly would show its rounding: 0.4f becomes
                // 0.4000000059604645 as a double. ShortFloat gives 0.4, the number the user wrote.
                std::vector<double> kv;
                for (float f : p.Missing())
                    kv.push_back(ShortFloat(f));
                return kv;
            },
            "The voltages no range of the table covers, drawn in the default colour.")
        .def_property_readonly("notes", &Picture::Notes,
                               "What could not be drawn as asked (a network's missing figures).")
        .def("image", &Picture::Image, "The pixels: a NumPy array, height x width x 4 (RGBA).")
        .def("png", &Picture::Png, "The picture as PNG bytes.")
        .def("svg", &Picture::Svg, "The picture as SVG bytes (UTF-8), with vector shapes.")
        .def("pdf", &Picture::Pdf, "The picture as PDF bytes, one page of its size.")
        .def("_repr_png_", &Picture::Png)
        .def("_repr_svg_", &Picture::SvgText)
        .def("__repr__", [](const Picture& p) {
            return "<pelmora.Picture " + std::to_string(p.Width()) + "x" +
                   std::to_string(p.Height()) + ">";
        });

    // The defaults are Python values that take the same route as a caller's: "#FFFFFF" goes
    // through ParseColor, and None for table or symbols selects the default files.
    m.def("diagram", &MakeDiagram, py::arg("source"), py::arg("table") = py::none(),
          py::arg("symbols") = py::none(), py::arg("scale") = 1, py::arg("smooth") = false,
          py::arg("background") = "#FFFFFF",
          "A single-line diagram (a file's path, or its text) painted as a host paints it. "
          "table: a VoltageTable or a .Fig path; symbols: a Symbols or a symbol-file path; "
          "by default the files the diagram names, beside it.");
    m.def("network", &MakeNetwork, py::arg("case"), py::arg("table") = py::none(),
          py::arg("symbols") = py::none(), py::arg("layout") = py::none(),
          py::arg("labels") = "auto", py::arg("scale") = 1, py::arg("smooth") = false,
          py::arg("background") = "#FFFFFF",
          "A power-flow case (a MATPOWER file) painted as `pelmora network` paints it, laid out "
          "by Graphviz or from a layout file. table and symbols as for diagram(); by default "
          "Pelmora.Fig and Figure.TXT beside the case.");
}

} // namespace pelmora::python
