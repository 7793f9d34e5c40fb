#include "platform/qt/QtUiBackend.h"

#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/SysMetrics.h"
#include "platform/qt/QtUiDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTranslator>

#include <algorithm>
#include <memory>

namespace pelmora {
namespace {

struct BoxButton {
    QMessageBox::StandardButton button;
    int nID;
    const char* lpszText; // UTF-8, in the language of the library's own texts
};

constexpr BoxButton kOk{QMessageBox::Ok, IDOK, "确定"};
constexpr BoxButton kCancel{QMessageBox::Cancel, IDCANCEL, "取消"};
constexpr BoxButton kYes{QMessageBox::Yes, IDYES, "是(&Y)"};
constexpr BoxButton kNo{QMessageBox::No, IDNO, "否(&N)"};
constexpr BoxButton kAbort{QMessageBox::Abort, IDABORT, "中止(&A)"};
constexpr BoxButton kRetry{QMessageBox::Retry, IDRETRY, "重试(&R)"};
constexpr BoxButton kIgnore{QMessageBox::Ignore, IDIGNORE, "忽略(&I)"};

// The buttons of an MB_ type, in the order the box shows them.
std::vector<BoxButton> Buttons(UINT nType) {
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE:
        return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL:
        return {kYes, kNo, kCancel};
    case MB_YESNO:
        return {kYes, kNo};
    case MB_RETRYCANCEL:
        return {kRetry, kCancel};
    default:
        return {kOk};
    }
}

// Qt's own windows (the colour chooser, the file dialogs, the texts of standard buttons) speak
// the dialogs' language: Qt's Chinese translation, where it is installed, for the whole
// application, once.
void LoadQtTranslation() {
    static const char kName[] = "pelmora-qtbase-zh_CN";
    QCoreApplication* pApp = QCoreApplication::instance();
    if (pApp->findChild<QTranslator*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return;
    auto* pTranslator = new QTranslator(pApp);
    pTranslator->setObjectName(QLatin1String(kName));
    if (pTranslator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(pTranslator);
    else
        delete pTranslator; // the boxes still have their own Chinese buttons
}

QMessageBox::Icon Icon(UINT nType) {
    switch (nType & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

constexpr UINT kDefButtonMask = 0x00000F00;

struct DocumentTitle {
    QString name;
    std::function<bool()> isModified;
};

DocumentTitle& Document() {
    static DocumentTitle* p = new DocumentTitle;
    return *p;
}

// The window that a new box or dialog belongs to: the topmost modal one, else the active one.
QWidget* Owner() {
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

} // namespace

int QtUiBackend::MessageBox(const CString& text, UINT nType) {
    QMessageBox box(Owner());
    // A box can be moved and closed, never minimised or maximised, as the original's.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setText(QString::fromStdString(AfxToUtf8(text)));
    box.setIcon(Icon(nType));
    const std::vector<BoxButton> buttons = Buttons(nType);
    std::vector<QPushButton*> pushed;
    for (const BoxButton& b : buttons) {
        pushed.push_back(box.addButton(b.button));
        pushed.back()->setText(QString::fromUtf8(b.lpszText));
    }
    // MB_DEFBUTTON2 and 3 move the default from the first button.
    const size_t nDefault = std::min(size_t((nType & kDefButtonMask) >> 8), buttons.size() - 1);
    box.setDefaultButton(pushed[nDefault]);
    // Esc answers Cancel where there is one, else No, else the only button.
    QPushButton* pEscape = nullptr;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].nID == IDCANCEL || (!pEscape && buttons[i].nID == IDNO))
            pEscape = pushed[i];
    if (!pEscape && buttons.size() == 1)
        pEscape = pushed[0];
    if (pEscape)
        box.setEscapeButton(pEscape);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == pushed[i])
            return buttons[i].nID;
    return AfxSafeAnswer(nType);
}

int QtUiBackend::RunModalDialog(CDialog& dlg) {
    const DialogTemplate* pTemplate = AfxFindDialogTemplate(dlg.GetTemplateID());
    if (!pTemplate || !AfxCreateDialog(dlg))
        return -1;
    int nResult;
    {
        QtUiDialog window(dlg, TemplateFont(*pTemplate), Owner());
        nResult = window.Run();
    }
    AfxDestroyDialog(dlg);
    return nResult;
}

void QtUiBackend::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_nWaitDepth;
}

void QtUiBackend::EndWaitCursor() {
    if (m_nWaitDepth == 0)
        return;
    --m_nWaitDepth;
    QApplication::restoreOverrideCursor();
}

QFont QtUiBackend::TemplateFont(const DialogTemplate& tmpl) {
    QFont font(QString::fromStdString(AfxToUtf8(tmpl.strFont)));
    font.setPointSize(tmpl.wPointSize > 0 ? tmpl.wPointSize : 9);
    return font;
}

int QtUiBackend::SystemMetric(int nIndex) {
    QStyle* pStyle = QApplication::style();
    switch (nIndex) {
    case SM_CXVSCROLL:
        return pStyle->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CYCAPTION:
        return pStyle->pixelMetric(QStyle::PM_TitleBarHeight);
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return pStyle->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    default:
        return AfxFixedSystemMetric(nIndex);
    }
}

CSize QtUiBackend::DialogBaseUnits(const DialogTemplate& tmpl) {
    // The average width of the Latin letters, rounded, and the font's height, as the original
    // platform measures a dialog font.
    QFontMetrics fm(TemplateFont(tmpl));
    const int nWidth = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CSize((nWidth / 26 + 1) / 2, fm.height());
}

int QtUiBackend::ListItemHeight(const DialogTemplate& tmpl) {
    // Room for a line of text two pixels below the row's top and two above the next row.
    return std::max(kListItemHeight, QFontMetrics(TemplateFont(tmpl)).height() + 4);
}

int QtUiBackend::ComboHeight(const DialogTemplate& tmpl) {
    QComboBox combo;
    combo.setFont(TemplateFont(tmpl));
    return combo.sizeHint().height();
}

BOOL InstallQtUiBackend() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    // Never destroyed: boxes may still be asked for while the host's statics go.
    static QtUiBackend* pBackend = new QtUiBackend;
    LoadQtTranslation();
    if (&AfxGetUiBackend() != pBackend) {
        AfxSetUiBackend(pBackend);
        // Without its application the backend can show nothing: the console takes over.
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
            if (&AfxGetUiBackend() == pBackend)
                AfxSetUiBackend(nullptr);
        });
    }
    return TRUE;
}

void SetQtUiDocument(const QString& name, std::function<bool()> isModified) {
    Document() = DocumentTitle{name, std::move(isModified)};
}

QString QtUiDocumentTitle(const QString& caption) {
    const DocumentTitle& d = Document();
    if (d.name.isEmpty())
        return caption;
    // Qt shows "[*]" as the mark while the window is modified, and nothing otherwise.
    QString name = d.name;
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); // a name's own, shown as is
    return QStringLiteral("%1 - %2[*]").arg(caption, name);
}

bool QtUiDocumentModified() {
    const DocumentTitle& d = Document();
    return !d.name.isEmpty() && d.isModified && d.isModified();
}

} // namespace pelmora
