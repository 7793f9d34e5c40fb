// A host of the library: it sees nothing but the package's headers, <pelmora/...>.
#include <pelmora/Testing.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

int g_nFailures = 0;

void Check(bool bOk, const char* what) {
    if (!bOk) {
        std::fprintf(stderr, "host: FAILED: %s\n", what);
        ++g_nFailures;
    }
}

std::vector<unsigned char> ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: host EXAMPLE.Fig\n");
        return 2;
    }
    // Any message box the library shows fails the run.
    pelmora::ScriptedBackend ui;
    ui.SetFailureHandler([](const std::string& what) { Check(false, what.c_str()); });

    // Directly: open, query, save elsewhere.
    CVoltDoc doc;
    Check(doc.OnOpenDocument(argv[1]), "open the example table");
    Check(doc.GetVoltageColor(110.0f) == 0x006000C0, "110 kV colour");
    Check(doc.GetVoltageWidth(110.0f) == 2, "110 kV width");
    Check(doc.GetVoltageWidth(750.0f) == 5, "750 kV width");
    Check(doc.GetDCColor() == 0x00F0B000, "DC colour");
    Check(doc.m_voltages.FindVoltage(35.0f) != nullptr, "35 kV range by the exported array");
    doc.SetPathName("copy.Fig");
    Check(doc.SaveVoltDoc() != 0, "save the copy");
    Check(ReadBytes("copy.Fig") == ReadBytes(argv[1]), "the copy holds the same bytes");

    // By class name: a new document saved without a path goes to the default file.
    std::unique_ptr<CObject> pObject(CRuntimeClass::CreateObject("CVoltDoc"));
    // The framework's run-time class and C++'s own type information agree on what it is.
    auto* pDoc = dynamic_cast<CVoltDoc*>(pObject.get());
    Check(pDoc != nullptr && pObject->IsKindOf(RUNTIME_CLASS(CVoltDoc)),
          "create CVoltDoc by class name");
    if (pDoc) {
        Check(pDoc->IsWarning() == 5 && pDoc->GetDCColor() == 0x0000FF, "initial values");
        Check(pDoc->SaveVoltDoc() != 0, "save the new document");
        const std::vector<unsigned char> expected = {0x17, 0x12, 0x98, 0xBD, 0xFF, 0x00,
                                                     0x00, 0x00, 0xC0, 0xC0, 0xC0, 0x00,
                                                     0x00, 0x00, 0x00, 0x00};
        Check(ReadBytes("Pelmora.Fig") == expected, "16 bytes in Pelmora.Fig");
        Check(pDoc->GetPathName().IsEmpty(), "the path stays empty");
    }

    // Drawing: a figure of the host's own, a line and a filled rectangle in two colour groups,
    // turned by half a turn through the turn-number operation.
    CRect rcFigure(-10, -10, 10, 10);
    CFigure* pFigure = new CFigure(900, "host", rcFigure, 0);
    for (LONG w : {1, 0, 1, 0, -5, 0, 5, 7, 2, 1, -3, -3, 3, 3, -9999})
        pFigure->GetData()->Add(DWORD(w));
    pelmora::RecordingTarget target;
    CDC dc(&target);
    CPoint pt(100, 50);
    COLORREF colors[] = {0x0000FF, 0x00FF00};
    pFigure->Draw(&dc, pt, colors, 2, 1);
    const auto& calls = target.Calls();
    Check(calls.size() == 2, "two records drawn");
    if (calls.size() == 2) {
        Check(pelmora::Describe(calls[0]) == "Line(100,55,100,45) pen 0/1/#FF0000",
              "the line turned and in the first colour");
        Check(pelmora::Describe(calls[1]) ==
                  "Polygon(103,53,97,53,97,47,103,47) pen 0/1/#00FF00 brush #00FF00",
              "the rectangle turned into a polygon in the second colour");
    }
    CFigure::RemoveAllFigures();

    std::printf("host: %s\n", g_nFailures ? "failed" : "all checks passed");
    return g_nFailures ? 1 : 0;
}
