// pelmora.Picture, and pelmora.diagram, which paints a single-line diagram as a host does.
#include "Figures.h"

#include "Diagram.h"
#include "Scene.h"

#include <pybind11/stl.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <filesystem>

namespace pelmora::python {

Picture::Picture(int nWidth, int nHeight, int nScale, bool bSmooth,
                 std::optional<COLORREF> background, DrawFunction draw)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_nScale(nScale), m_bSmooth(bSmooth),
      m_background(background), m_draw(std::move(draw)) {}

PictureWriter Picture::Writer(bool bSmooth) const {
    PictureWriter writer(m_nWidth, m_nHeight);
    writer.SetScale(m_nScale);
    writer.SetSmooth(bSmooth);
    writer.SetBackground(m_background.value_or(0xFFFFFF));
    writer.SetTransparent(!m_background);
    return writer;
}

py::array_t<std::uint8_t> Picture::Image() const {
    StartQt();
    QImage image;
    {
        py::gil_scoped_release nogil;
        image = Writer(m_bSmooth).Image(m_draw).convertToFormat(QImage::Format_RGBA8888);
    }
    if (image.isNull())
        throw LibraryError("a picture of " + std::to_string(m_nWidth) + " x " +
                           std::to_string(m_nHeight) + " pixels is too large to make");
    py::array_t<std::uint8_t> out({image.height(), image.width(), 4});
    std::uint8_t* p = out.mutable_data();
    const size_t nRow = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(p + size_t(y) * nRow, image.constScanLine(y), nRow);
    return out;
}

py::bytes Picture::Png() const {
    StartQt();
    QByteArray bytes;
    bool bSaved;
    {
        py::gil_scoped_release nogil;
        const QImage image = Writer(m_bSmooth).Image(m_draw);
        QBuffer buffer(&bytes);
        bSaved = !image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
    }
    if (!bSaved)
        throw LibraryError("cannot make a PNG of " + std::to_string(m_nWidth) + " x " +
                           std::to_string(m_nHeight) + " pixels");
    return py::bytes(bytes.constData(), size_t(bytes.size()));
}

std::string Picture::VectorFile(const char* lpszSuffix, bool bSmooth) const {
    StartQt();
    py::gil_scoped_release nogil;
    QTemporaryDir dir;
    if (!dir.isValid())
        throw LibraryError("cannot make a scratch folder");
    const QString path = dir.filePath(QStringLiteral("picture.") + QLatin1String(lpszSuffix));
    QString why;
    if (!Writer(bSmooth).Write(path, m_draw, &why))
        throw LibraryError(why.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LibraryError("cannot read the scratch picture back");
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string Picture::Svg() const {
    // An SVG holds the shapes as paths, not the pixels of one resolution.
    return VectorFile("svg", true);
}

py::bytes Picture::Pdf() const {
    return py::bytes(VectorFile("pdf", m_bSmooth || m_bSmoothPdf));
}

namespace {

// A file named by the diagram: relative to the diagram's folder.
std::string Beside(const std::string& folder, const std::string& name) {
    const std::filesystem::path p(name);
    if (p.is_absolute() || folder.empty())
        return name;
    return (std::filesystem::path(folder) / p).string();
}

CString GbkPath(const std::string& utf8) {
    return PathArgument(py::str(utf8));
}

std::unique_ptr<Picture> MakeDiagram(const py::object& source, const py::object& table,
                                     const py::object& symbols, int nScale, bool bSmooth,
                                     const py::object& background) {
    if (nScale < 1 || nScale > 8)
        throw py::value_error("scale is a whole number from 1 to 8");
    std::optional<COLORREF> crBackground;
    if (!background.is_none())
        crBackground = ParseColor(background);

    // Text holds a line break; anything else names a file.
    const bool bText = py::isinstance<py::str>(source) &&
                       source.cast<std::string>().find('\n') != std::string::npos;
    std::string error, folder;
    std::optional<diagram::Diagram> d;
    if (bText) {
        const std::string text = source.cast<std::string>();
        py::gil_scoped_release nogil;
        diagram::Error e;
        d = diagram::ParseDiagram(text, e);
        if (!d)
            error = diagram::FormatError("<diagram>", e);
    } else {
        const std::string path = PathText(source);
        folder = std::filesystem::path(path).parent_path().string();
        py::gil_scoped_release nogil;
        d = diagram::ReadDiagramFile(path, error);
    }
    if (!d)
        throw LibraryError(error);

    // The table and the symbols: the objects given, files given by name, or the files the
    // diagram names (else the default names), beside it.
    CVoltDoc* pDoc = nullptr;
    py::handle handler;
    std::unique_ptr<CVoltDoc> ownDoc;
    std::string tablePath;
    if (!table.is_none() && !py::isinstance<py::str>(table) && !py::hasattr(table, "__fspath__")) {
        pDoc = &DocumentOfTable(table, handler);
    } else {
        tablePath = table.is_none() ? Beside(folder, d->voltageColors.empty()
                                                         ? AfxToUtf8(CVoltDoc::GetDefFileName())
                                                         : d->voltageColors)
                                    : PathText(table);
        ownDoc = std::make_unique<CVoltDoc>();
        pDoc = ownDoc.get();
    }
    const CString sTablePath = tablePath.empty() ? CString() : GbkPath(tablePath);
    std::shared_ptr<FigureSet> given;
    std::string symbolsPath;
    if (!symbols.is_none() && !py::isinstance<py::str>(symbols) &&
        !py::hasattr(symbols, "__fspath__"))
        given = SetOfSymbols(symbols);
    else
        symbolsPath = symbols.is_none()
                          ? Beside(folder, d->figures.empty() ? AfxToUtf8(CFigure::GetDefFileName())
                                                              : d->figures)
                          : PathText(symbols);
    const CString sSymbolsPath = symbolsPath.empty() ? CString() : GbkPath(symbolsPath);

    std::shared_ptr<FigureSet> figures;
    std::shared_ptr<diagram::Scene> scene;
    WithLibrary([&] {
        if (ownDoc) {
            PythonBackend ui;
            if (!Guarded([&] { return ownDoc->OnOpenDocument(sTablePath); }) ||
                !ui.Messages().empty())
                throw LibraryError(
                    ui.JoinedMessages("cannot read '" + tablePath + "' as a voltage-colour file"));
        }
        // The diagram's colour groups change the figures' streams: it gets figures of its
        // own, copies of the given ones or a load of the file.
        diagram::Error e;
        bool bGrouped = false;
        PythonBackend ui(handler);
        try {
            if (given) {
                InstalledFigures installed(*given);
                installed.ReplaceByCopies();
                figures = FigureSet::TakeRegistry();
            } else {
                PythonBackend loading;
                const int bLoaded =
                    Guarded([&] { return CFigure::OpenFigureFile(sSymbolsPath, FALSE); });
                figures = FigureSet::TakeRegistry();
                if (!bLoaded || !loading.Messages().empty())
                    throw LibraryError(loading.JoinedMessages("cannot load '" + symbolsPath +
                                                              "' as a symbol file"));
            }
            InstalledFigures installed(*figures);
            bGrouped = diagram::ApplyGroups(*d, e);
            std::optional<diagram::Scene> built;
            if (bGrouped)
                built = Guarded([&] { return diagram::Scene::Build(*d, *pDoc, e); });
            if (built)
                scene = std::make_shared<diagram::Scene>(std::move(*built));
        } catch (...) {
            FigureSet::ClearRegistry();
            throw;
        }
        ui.RethrowHandlerError();
        if (!scene)
            throw LibraryError(diagram::FormatError(bText ? "<diagram>" : PathText(source), e));
    });

    auto picture = std::make_unique<Picture>(
        scene->Width() * nScale, scene->Height() * nScale, nScale, bSmooth, crBackground,
        [figures, scene](CDC& dc, QtPainterTarget& target) { scene->Paint(dc, target); });
    // Vector files get vector shapes; a PNG keeps the original pixels unless asked.
    picture->SetSmoothPdf(true);
    picture->SetMissing(scene->MissingVoltages());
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
                std::vector<double> kv;
                for (float f : p.Missing())
                    kv.push_back(ShortFloat(f));
                return kv;
            },
            "The voltages no range of the table covers, drawn in the default colour.")
        .def("image", &Picture::Image, "The pixels: a NumPy array, height x width x 4 (RGBA).")
        .def("png", &Picture::Png, "The picture as PNG bytes.")
        .def("svg", &Picture::Svg, "The picture as SVG text, with vector shapes.")
        .def("pdf", &Picture::Pdf, "The picture as PDF bytes, one page of its size.")
        .def("_repr_png_", &Picture::Png)
        .def("_repr_svg_", &Picture::Svg)
        .def("__repr__", [](const Picture& p) {
            return "<pelmora.Picture " + std::to_string(p.Width()) + "x" +
                   std::to_string(p.Height()) + ">";
        });

    m.def("diagram", &MakeDiagram, py::arg("source"), py::arg("table") = py::none(),
          py::arg("symbols") = py::none(), py::arg("scale") = 1, py::arg("smooth") = false,
          py::arg("background") = "#FFFFFF",
          "A single-line diagram (a file's path, or its text) painted as a host paints it. "
          "table: a VoltageTable or a .Fig path; symbols: a Symbols or a symbol-file path; "
          "by default the files the diagram names, beside it.");
}

} // namespace pelmora::python
