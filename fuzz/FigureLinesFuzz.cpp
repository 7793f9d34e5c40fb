// Loads the same bytes as a symbol file twice: through the document, which reads the file it
// opens in blocks and cuts the reads itself, and through a file of another class, whose every
// line the loader reads with ReadString. Both must build the same figures (codes, names, kinds,
// ranges, boxes, focus points, streams), show the same boxes and give the same result.
#include "FuzzSupport.h"
#include "symbols/FigDoc_p.h"
#include "symbols/Figure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A file of a class of its own, whose every line the loader reads with ReadString.
class ReadStringFile : public CStdioFile {};

// Records every box's text, answering as the silent backend does.
class RecordingBackend : public pelmora::fuzz::SilentBackend {
public:
    int MessageBox(const CString& text, UINT nType) override {
        texts.emplace_back(text.GetString(), size_t(text.GetLength()));
        return SilentBackend::MessageBox(text, nType);
    }
    std::vector<std::string> texts;
};

// The one backend of both loads: a backend of each would take over the boxes of the other
// once both were made.
RecordingBackend& Backend() {
    static RecordingBackend backend;
    return backend;
}

// The registry as words, in code order.
struct Registry : CFigure {
    static std::vector<long long> Dump() {
        std::vector<std::pair<WORD, CFigure*>> figures;
        for (POSITION pos = c_shapes.GetStartPosition(); pos;) {
            WORD w;
            void* p;
            c_shapes.GetNextAssoc(pos, w, p);
            figures.emplace_back(w, static_cast<CFigure*>(p));
        }
        std::sort(figures.begin(), figures.end());
        std::vector<long long> out;
        for (const auto& [w, pFigure] : figures) {
            CFigure& f = *pFigure;
            out.push_back(w);
            for (char c : std::string(f.GetBlockName()))
                out.push_back(c);
            out.push_back(f.m_wParam);
            unsigned upper, lower;
            std::memcpy(&upper, &f.m_fUpper, 4);
            std::memcpy(&lower, &f.m_fLower, 4);
            out.push_back(upper);
            out.push_back(lower);
            const CRect& rc = f.GetFigureRect();
            for (LONG v : {rc.left, rc.top, rc.right, rc.bottom})
                out.push_back(v);
            out.push_back(f.m_nFocus);
            for (int i = 0; i < f.m_nFocus; ++i) {
                out.push_back(f.GetFocus(i).x);
                out.push_back(f.GetFocus(i).y);
            }
            const CDWordArray& data = *f.GetData();
            out.push_back(data.GetSize());
            for (int i = 0; i < data.GetSize(); ++i)
                out.push_back(LONG(data.GetAt(i)));
        }
        return out;
    }
};

struct Load {
    bool bOpened;
    bool bRaised;
    std::vector<long long> figures;
    std::vector<std::string> boxes;
};

// The load of OnOpenDocument, which reports an exception in a box of its own rather than
// raising it.
Load LoadInBlocks(const std::string& path) {
    RecordingBackend& backend = Backend();
    backend.texts.clear();
    CFigure::RemoveAllFigures();
    Load load{true, false, {}, {}};
    CFigDoc doc;
    doc.m_bShowMessage = TRUE;
    load.bRaised = !doc.OnOpenDocument(path.c_str());
    load.figures = Registry::Dump();
    load.boxes = backend.texts;
    CFigure::RemoveAllFigures();
    return load;
}

template <class File> Load LoadWith(const std::string& path) {
    RecordingBackend& backend = Backend();
    backend.texts.clear();
    CFigure::RemoveAllFigures();
    Load load{false, false, {}, {}};
    File file;
    CFileException fe;
    load.bOpened = file.Open(path.c_str(), CFile::modeRead | CFile::typeText, &fe);
    if (load.bOpened) {
        CFigDoc doc;
        doc.m_bShowMessage = TRUE;
        try {
            doc.LoadFigures(&file, path.c_str()); // as the document names it in its summary
        } catch (CException* e) {
            e->Delete();
            load.bRaised = true;
        }
    }
    load.figures = Registry::Dump();
    load.boxes = backend.texts;
    CFigure::RemoveAllFigures();
    return load;
}

// Loads the bytes both ways; aborts unless the loads agree.
void Compare(const std::string& bytes) {
    const std::string path =
        pelmora::fuzz::InputFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const Load blocks = LoadInBlocks(path);
    const Load lines = LoadWith<ReadStringFile>(path);
    if (!lines.bOpened || blocks.bRaised != lines.bRaised || blocks.figures != lines.figures ||
        (!blocks.bRaised && blocks.boxes != lines.boxes))
        std::abort();
}

} // namespace

// The bytes as they are, and once more after comment lines that end the document's first block
// of reading somewhere in the bytes' first 256, so that their reads straddle the end of a block
// as they do in a large file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Compare(bytes);
    constexpr size_t kBlock = 64 * 1024;
    const size_t nPadding = kBlock - (size > 0 ? data[0] : 0);
    std::string padded;
    while (padded.size() + 203 < nPadding)
        padded += "//" + std::string(197, '-') + "\n";
    padded += "//" + std::string(nPadding - padded.size() - 3, '-') + "\n";
    Compare(padded + bytes);
    CFigure::SetFileName("");
    return 0;
}
