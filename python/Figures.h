// The figures a Python object keeps, and the pictures drawn from them.
#pragma once

#include "Binding.h"

#include <pelmora/Qt.h>

#include <pybind11/numpy.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pelmora::python {

// Figures taken out of the library's registry after a load, so that several symbol files can
// be open at once and a figure lives as long as Python holds it. The registry's walk order and
// the size of its hash table are kept too: the search by voltage answers the first figure in
// that order, and Install puts the figures back exactly as the load left them.
// Between calls the registry is empty; every figure belongs to one set.
class FigureSet {
public:
    FigureSet() = default;
    ~FigureSet();
    FigureSet(const FigureSet&) = delete;
    FigureSet& operator=(const FigureSet&) = delete;

    // Takes every figure out of the registry, leaving it empty. With the library's lock held.
    static std::shared_ptr<FigureSet> TakeRegistry();
    // Empties the registry without destroying what it holds.
    static void ClearRegistry();

    const std::vector<std::pair<WORD, CFigure*>>& Figures() const { return m_walk; }
    CFigure* Find(WORD wType) const;

private:
    friend class InstalledFigures;
    std::vector<std::pair<WORD, CFigure*>> m_walk;
    UINT m_nHashSize = 0;
};

// The set's figures in the registry for the object's lifetime, with the library's lock held.
class InstalledFigures {
public:
    explicit InstalledFigures(const FigureSet& set);
    ~InstalledFigures() { FigureSet::ClearRegistry(); }
    InstalledFigures(const InstalledFigures&) = delete;
    InstalledFigures& operator=(const InstalledFigures&) = delete;
    // Replaces every installed figure by a copy of its own, in the same places, so that a
    // caller may change the copies' streams; TakeRegistry then gives the copies.
    void ReplaceByCopies();
};

// A picture of a fixed size, drawn when it is asked for in one of its forms. The drawing runs
// with the GIL released and without the library's lock: separate device contexts on separate
// targets may draw at once, and what it draws is kept alive by the function itself.
class Picture {
public:
    using DrawFunction = PictureWriter::DrawFunction;

    Picture(int nWidth, int nHeight, int nScale, bool bSmooth, std::optional<COLORREF> background,
            DrawFunction draw);

    // Whether a PDF gets vector shapes even when the pixels are kept.
    void SetSmoothPdf(bool b) { m_bSmoothPdf = b; }
    void SetMissing(std::vector<float> missing) { m_missing = std::move(missing); }
    void SetNotes(std::vector<std::string> notes) { m_notes = std::move(notes); }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    const std::vector<float>& Missing() const { return m_missing; }
    const std::vector<std::string>& Notes() const { return m_notes; }

    py::array_t<std::uint8_t> Image() const; // height x width x 4, RGBA
    py::bytes Png() const;
    // The SVG file's bytes (UTF-8), as png() and pdf() give theirs; SvgText() the same
    // decoded, which Jupyter's _repr_svg_ wants.
    py::bytes Svg() const;
    std::string SvgText() const;
    py::bytes Pdf() const;

private:
    PictureWriter Writer(bool bSmooth) const;
    // A vector file written by the writer to a scratch folder, and read back.
    std::string VectorFile(const char* lpszSuffix, bool bSmooth) const;

    int m_nWidth, m_nHeight, m_nScale;
    bool m_bSmooth;
    bool m_bSmoothPdf = false;
    std::optional<COLORREF> m_background; // none: transparent
    DrawFunction m_draw;
    std::vector<float> m_missing;
    std::vector<std::string> m_notes;
};

// The figure set of a pelmora.Symbols object.
std::shared_ptr<FigureSet> SetOfSymbols(const py::handle& symbols);
// The document of a pelmora.VoltageTable, and its question handler.
CVoltDoc& DocumentOfTable(const py::handle& table, py::handle& handler);

// A float as the shortest decimal that reads back as the same float (as the tool's JSON).
double ShortFloat(float f);

} // namespace pelmora::python
