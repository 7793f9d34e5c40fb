// The Python module pelmora._pelmora: the library's colour tables, symbols and pictures.
#include "Binding.h"

PYBIND11_MODULE(_pelmora, m) {
    using namespace pelmora::python;
    m.doc() = "Voltage-colour tables, symbol libraries and their pictures.";
    // The library's own version block.
    const AFX_VERSIONINFO* pVersion = pelmora::AfxFindModuleVersion(pelmora::kModuleName);
    m.attr("__version__") =
        pVersion ? pelmora::AfxToUtf8(pelmora::AfxFormatVersion(pVersion->wFileVersion))
                 : std::string();
    static py::exception<LibraryError> error(m, "Error");
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const LibraryError& e) {
            error(e.what());
        }
    });
    BindVoltageTable(m);
    BindSymbols(m);
    BindPictures(m);
}
