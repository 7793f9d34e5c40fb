// Opens arbitrary bytes as a voltage-colour file and queries the table it gives.
#include "FuzzSupport.h"
#include "voltage/VoltDoc.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pelmora::fuzz::SilentBackend backend;
    CVoltDoc doc;
    doc.SetWarning(0);
    if (!doc.OnOpenDocument(pelmora::fuzz::InputFile(data, size).c_str()))
        return 0;
    // Whatever the file held, the queries answer from it or with the defaults.
    for (float v : {0.4f, 35.0f, 110.0f, 500.0f}) {
        COLORREF cr = doc.GetVoltageColor(v);
        CVoltage* p = doc.m_voltages.FindVoltage(v);
        if (cr != (p ? p->m_crColor : doc.m_crDefColor) ||
            doc.GetVoltageWidth(v) != (p ? p->m_nWidth : g_nDefWidth))
            std::abort();
    }
    return 0;
}
