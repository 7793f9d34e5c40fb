#include "Binding.h"

#include <pelmora/Qt.h>

#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::python {

std::recursive_mutex& LibraryLock() {
    static std::recursive_mutex m;
    return m;
}

std::string PathText(const py::handle& path) {
    py::object text = py::module_::import("os").attr("fspath")(path);
    if (!py::isinstance<py::str>(text))
        throw py::type_error("a path is a str or an os.PathLike of str");
    return text.cast<std::string>();
}

CString PathArgument(const py::handle& path) {
    const std::string utf8 = PathText(path);
    if (utf8.find('\0') != std::string::npos)
        throw py::value_error("a path holds no NUL character");
    const std::optional<std::string> gbk = Utf8ToGbk(utf8);
    if (!gbk)
        throw py::value_error("the path '" + utf8 + "' has characters that GBK cannot hold");
    return CString(gbk->c_str());
}

COLORREF ParseColor(const py::handle& value) {
    if (py::isinstance<py::bool_>(value))
        throw py::type_error("a colour is '#RRGGBB' or a COLORREF int, not a bool");
    if (py::isinstance<py::int_>(value)) {
        const long long n = value.cast<long long>();
        if (n < 0 || n > 0xFFFFFFFFLL)
            throw py::value_error("a COLORREF is from 0 to 0xFFFFFFFF");
        return COLORREF(n);
    }
    if (py::isinstance<py::str>(value)) {
        const std::string s = value.cast<std::string>();
        unsigned r, g, b;
        char tail;
        if (s.size() == 7 && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos &&
            std::sscanf(s.c_str(), "#%2x%2x%2x%c", &r, &g, &b, &tail) == 3)
            return RGB(r, g, b);
        throw py::value_error("a colour is '#RRGGBB', not '" + s + "'");
    }
    throw py::type_error("a colour is '#RRGGBB' or a COLORREF int");
}

std::string FormatColor(COLORREF cr) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    return buf;
}

bool ParseMissingVoltageQuestion(const CString& text, double& kv) {
    // The question is string 62006 of the module's table, formatted with the voltage; its
    // text around the number tells it from every other box.
    CString format;
    if (!format.LoadString(62006))
        return false;
    const std::string f = format.GetString(), t = text.GetString();
    const size_t at = f.find('%');
    const size_t end = f.find('f', at);
    if (at == std::string::npos || end == std::string::npos)
        return false;
    const std::string head = f.substr(0, at), tail = f.substr(end + 1);
    if (t.size() < head.size() + tail.size() + 1 || t.compare(0, head.size(), head) != 0 ||
        t.compare(t.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string number = t.substr(head.size(), t.size() - head.size() - tail.size());
    char* pEnd = nullptr;
    kv = std::strtod(number.c_str(), &pEnd);
    return pEnd && *pEnd == '\0';
}

PythonBackend::PythonBackend(py::handle handler, std::optional<double> kvAsked)
    : m_handler(handler), m_kvAsked(kvAsked), m_pPrevious(AfxSetUiBackend(this)) {}

PythonBackend::~PythonBackend() {
    AfxSetUiBackend(m_pPrevious);
}

int PythonBackend::MessageBox(const CString& text, UINT nType) {
    double kv;
    const bool bQuestion =
        (nType & MB_TYPEMASK) == MB_YESNO && ParseMissingVoltageQuestion(text, kv);
    if (!bQuestion) {
        // The loader's texts end in line breaks meant for a box.
        std::string message = AfxToUtf8(text);
        message.erase(message.find_last_not_of("\n") + 1);
        m_messages.push_back(message);
        return AfxSafeAnswer(nType);
    }
    if (!m_handler || m_handler.is_none())
        return ConsoleBackend::MessageBox(text, nType);
    // After the handler has raised, the rest of the call gets the safe answer and the
    // exception reaches the caller when the library returns.
    if (m_handlerError)
        return IDNO;
    if (m_kvAsked) {
        // The library asks about the voltage as a float; the question is the one about the
        // caller's voltage when its text is the one the library writes for that float.
        CString asked;
        asked.Format(62006, double(float(*m_kvAsked)));
        if (asked == text)
            kv = *m_kvAsked;
    }
    py::gil_scoped_acquire gil;
    try {
        return py::cast<bool>(m_handler(kv)) ? IDYES : IDNO;
    } catch (...) {
        m_handlerError = std::current_exception();
        return IDNO;
    }
}

std::string PythonBackend::JoinedMessages(const std::string& fallback) const {
    std::string out;
    for (const std::string& s : m_messages)
        out += (out.empty() ? "" : "\n") + s;
    return out.empty() ? fallback : out;
}

void PythonBackend::RethrowHandlerError() {
    if (m_handlerError)
        std::rethrow_exception(std::exchange(m_handlerError, nullptr));
}

void StartQt() {
    static bool bStarted = false;
    if (bStarted)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder and complains on stderr when the environment names
    // none; one of the user's own in the temporary folder is named here instead.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir =
            QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(qulonglong(getuid()));
        struct stat st;
        if ((mkdir(dir.constData(), 0700) == 0 || errno == EEXIST) &&
            stat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
            (st.st_mode & 0777) == 0700)
            qputenv("XDG_RUNTIME_DIR", dir);
    }
    if (!EnsureGuiApplication())
        throw LibraryError("cannot start Qt's graphics");
    bStarted = true;
}

} // namespace pelmora::python
