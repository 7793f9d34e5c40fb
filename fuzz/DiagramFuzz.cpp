// Parses arbitrary bytes as a diagram file and, when they parse, does what the diagram command
// does with the example's symbols and voltage table: applies the colour groups, resolves the
// scene and paints it on a QPainter over an image. The picture is cut to a small corner so that
// a run stays fast; whatever lies outside is still painted, and clipped. A painting must leave
// no pen or brush behind, and the figures' streams are put back as the symbol file gave them.
#include "FuzzSupport.h"
#include "tools/diagram/Diagram.h"
#include "tools/diagram/Scene.h"

#include "platform/qt/PictureWriter.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxPicture = 256; // pixels a side

// The streams of the figures that the diagram's groups rebuild, as they were before.
class SavedStreams {
public:
    explicit SavedStreams(const pelmora::diagram::Diagram& d) {
        for (const pelmora::diagram::Groups& g : d.groups) {
            const std::optional<WORD> plant = pelmora::diagram::PlantTypeOfCode(g.nCode);
            CFigure* pFigure = plant ? CFigure::FindFigure(*plant, 0.0f) : nullptr;
            if (!pFigure)
                continue;
            const CDWordArray& data = *pFigure->GetData();
            std::vector<DWORD> words;
            for (int i = 0; i < data.GetSize(); ++i)
                words.push_back(data.GetAt(i));
            m_saved.emplace_back(pFigure, std::move(words));
        }
    }
    // In reverse, so that a figure saved twice ends as it was first.
    ~SavedStreams() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            CDWordArray& data = *it->first->GetData();
            data.SetSize(0);
            for (DWORD w : it->second)
                data.Add(w);
        }
    }
    SavedStreams(const SavedStreams&) = delete;
    SavedStreams& operator=(const SavedStreams&) = delete;

private:
    std::vector<std::pair<CFigure*, std::vector<DWORD>>> m_saved;
};

bool LoadSymbols() {
    return CFigure::OpenFigureFile(PELMORA_SOURCE_DIR "/examples/Figure.TXT", FALSE);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pelmora::fuzz::SilentBackend backend;
    pelmora::diagram::Error error;
    const std::optional<pelmora::diagram::Diagram> d = pelmora::diagram::ParseDiagram(
        std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!d) {
        if (error.message.empty())
            std::abort(); // a failure must say what is wrong
        return 0;
    }
    static const bool bReady = pelmora::EnsureGuiApplication() && LoadSymbols();
    if (!bReady)
        std::abort();

    // A document of its own each time: the questions about missing voltages count down.
    CVoltDoc doc;
    if (!doc.OnOpenDocument(PELMORA_SOURCE_DIR "/examples/Pelmora.Fig"))
        std::abort();
    const SavedStreams saved(*d);
    std::optional<pelmora::diagram::Scene> scene;
    if (pelmora::diagram::ApplyGroups(*d, error))
        scene = pelmora::diagram::Scene::Build(*d, doc, error);
    if (!scene) {
        if (error.message.empty())
            std::abort();
        return 0;
    }
    if (scene->Width() <= d->nWidth || scene->Height() <= d->nHeight)
        std::abort(); // the title band and the legend come on top of the canvas
    pelmora::PictureWriter writer(std::min(scene->Width(), kMaxPicture),
                                  std::min(scene->Height(), kMaxPicture));
    writer.Image([&](CDC& dc, pelmora::QtPainterTarget& target) {
        const int nLive = pelmora::GdiLiveObjects();
        scene->Paint(dc, target);
        pelmora::fuzz::CheckDrawingLeftNothing(dc, nLive);
    });
    return 0;
}
