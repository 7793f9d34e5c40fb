// What the parts of the Python module share: the lock around the library's process-wide
// state, the conversions at the edge, and the UI backend that answers the library's boxes
// for Python.
#pragma once

#include <pelmora/Pelmora.h>

#include <pybind11/pybind11.h>

#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelmora::python {

namespace py = pybind11;

// A failure the library reported, with its message as UTF-8; Python sees pelmora.Error.
class LibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The library keeps one UI backend and one figure registry for the whole process, and each
// document belongs to one thread at a time. Every call that reaches them holds this lock.
std::recursive_mutex& LibraryLock();

// Runs f with the GIL released and the library's lock held. The GIL goes first, so that a
// thread waiting for the lock never holds up the thread inside, which may call back into
// Python (a question handler) and needs the GIL for that.
template <class F> auto WithLibrary(F&& f) {
    py::gil_scoped_release nogil;
    std::lock_guard lock(LibraryLock());
    return f();
}

// Runs f and turns an exception of the framework (file, archive, memory, resource) into a
// LibraryError with its message.
template <class F> auto Guarded(F&& f) {
    CException* pError = nullptr;
    try {
        return f();
    } catch (CException* e) {
        pError = e;
    } catch (const std::bad_alloc&) {
        throw LibraryError("out of memory");
    }
    const std::string message = AfxToUtf8(pError->GetErrorMessage());
    pError->Delete();
    throw LibraryError(message.empty() ? std::string("the library raised an exception") : message);
}

// A path from Python (str or os.PathLike) as the library's GBK path. A name that GBK cannot
// spell raises ValueError rather than opening some other file.
CString PathArgument(const py::handle& path);
std::string PathText(const py::handle& path); // UTF-8, for messages

// A colour as "#RRGGBB" or a COLORREF 0x00BBGGRR given as an int; ValueError otherwise.
COLORREF ParseColor(const py::handle& value);
std::string FormatColor(COLORREF cr); // "#RRGGBB"

// The UI backend while a call of the module runs. Message boxes are kept as UTF-8 for the
// caller instead of being printed; the missing-voltage question goes to the Python handler
// when there is one, else to the console, as in any host without a display. Installed for its
// lifetime, under the library's lock.
class PythonBackend : public ConsoleBackend {
public:
    // The handler is borrowed: its owner keeps it alive for the call. A call about one voltage
    // names it in kvAsked: the question about it gives the handler that voltage as the caller
    // wrote it, where otherwise the handler gets the number of the question's text (one decimal).
    explicit PythonBackend(py::handle handler = py::handle(),
                           std::optional<double> kvAsked = std::nullopt);
    ~PythonBackend() override;
    PythonBackend(const PythonBackend&) = delete;
    PythonBackend& operator=(const PythonBackend&) = delete;

    int MessageBox(const CString& text, UINT nType) override;

    const std::vector<std::string>& Messages() const { return m_messages; }
    // The messages on one line each, for an exception.
    std::string JoinedMessages(const std::string& fallback) const;
    // Raises again what the handler raised, once the library's call is over.
    void RethrowHandlerError();

private:
    py::handle m_handler; // called only with the GIL held
    std::optional<double> m_kvAsked;
    std::vector<std::string> m_messages;
    std::exception_ptr m_handlerError;
    UiBackend* m_pPrevious;
};

// The voltage of the missing-voltage question in the box's text; false for any other box.
bool ParseMissingVoltageQuestion(const CString& text, double& kv);

// Starts Qt for pictures once: offscreen unless the environment names a platform.
void StartQt();

void BindVoltageTable(py::module_& m);
void BindSymbols(py::module_& m);
void BindPictures(py::module_& m);

} // namespace pelmora::python
