#include "NetworkWindow.h"

#include "ColorsQuestion.h"

#include <pelmora/Qt.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringList>
#include <QToolBar>

namespace {

using viewer::Beside;
using viewer::LibraryPath;

// The wait cursor while the case is read and laid out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

NetworkWindow::NetworkWindow() : m_pView(new NetworkView(this)), m_pFind(new QLineEdit(this)) {
    setCentralWidget(m_pView);
    setWindowTitle(QStringLiteral("pelmora-view"));
    resize(1280, 800);

    QMenu* pFile = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    pFile->addAction(QStringLiteral("打开(&O)…"), QKeySequence::Open, this,
                     &NetworkWindow::OpenWithDialog);
    pFile->addAction(QStringLiteral("导出(&E)…"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                     &NetworkWindow::ExportWithDialog);
    pFile->addSeparator();
    pFile->addAction(QStringLiteral("退出(&X)"), QKeySequence::Quit, this, &QWidget::close);

    QMenu* pView = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    pView->addAction(QStringLiteral("放大"), QKeySequence::ZoomIn, m_pView, &NetworkView::ZoomIn);
    pView->addAction(QStringLiteral("缩小"), QKeySequence::ZoomOut, m_pView, &NetworkView::ZoomOut);
    pView->addAction(QStringLiteral("适合窗口"), QKeySequence(Qt::CTRL | Qt::Key_0), m_pView,
                     &NetworkView::FitToWindow);
    pView->addAction(QStringLiteral("查找母线(&F)…"), QKeySequence::Find, this, [this] {
        m_pFind->setFocus(Qt::ShortcutFocusReason);
        m_pFind->selectAll();
    });

    QMenu* pColors = menuBar()->addMenu(QStringLiteral("电压(&C)"));
    pColors->addAction(QStringLiteral("电压颜色…"), this, &NetworkWindow::EditVoltageColors);
    pColors->addAction(QStringLiteral("保存颜色(&S)"), QKeySequence::Save, this,
                       &NetworkWindow::SaveColors);

    // The find bar: a bus number or a name, then Enter.
    QToolBar* pBar = addToolBar(QStringLiteral("查找"));
    pBar->setMovable(false);
    pBar->addWidget(new QLabel(QStringLiteral(" 查找母线 "), pBar));
    m_pFind->setPlaceholderText(QStringLiteral("编号或名称"));
    m_pFind->setMaximumWidth(240);
    m_pFind->setClearButtonEnabled(true);
    pBar->addWidget(m_pFind);
    connect(m_pFind, &QLineEdit::returnPressed, this, [this] { Find(m_pFind->text()); });

    statusBar(); // there from the start, so that the view's size does not change when it comes
    connect(m_pView, &NetworkView::BusHovered, this, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(QString(text).replace('\n', QStringLiteral("  ·  ")));
    });
}

NetworkWindow::~NetworkWindow() {
    // The scene points at figures of the registry; both go before the module's teardown.
    m_pView->SetNetwork(nullptr, nullptr, false);
    m_scene.reset();
    CFigure::RemoveAllFigures();
}

void NetworkWindow::Clear() {
    m_pView->SetNetwork(nullptr, nullptr, false);
    m_scene.reset();
    m_case.reset();
    m_at.clear();
    m_pDoc.reset();
    m_casePath.clear();
    setWindowTitle(QStringLiteral("pelmora-view"));
    ShowModified();
}

void NetworkWindow::ShowModified() {
    setWindowModified(m_pDoc && m_pDoc->IsModified());
}

bool NetworkWindow::MayDropColors() {
    // Colours never saved are named by the file they would be saved as.
    const QString shown =
        m_colorsPath.isEmpty() ? QString(CVoltDoc::GetDefFileName().GetString()) : m_colorsPath;
    return viewer::MayDropColors(m_pDoc.get(), shown, [this] { SaveColors(); });
}

void NetworkWindow::closeEvent(QCloseEvent* pEvent) {
    if (MayDropColors())
        pEvent->accept();
    else
        pEvent->ignore();
}

void NetworkWindow::Error(const QString& text) {
    viewer::ShowError(text);
}

bool NetworkWindow::OpenCase(const QString& path, const QString& colors, const QString& figures) {
    std::string error;
    std::optional<pelmora::network::Case> c;
    std::optional<std::vector<pelmora::network::Point>> at;
    {
        WaitCursor wait;
        c = pelmora::network::ReadCaseFile(path.toStdString(), error);
        if (c)
            at = pelmora::network::LayOut(*c, pelmora::network::Engine::Auto, error);
    }
    if (!c || !at) {
        Error(QStringLiteral("无法打开案例文件：\n%1").arg(QString::fromStdString(error)));
        return false;
    }

    // The colours given, else those beside the case; with neither, an empty table.
    QString colorsPath = colors;
    if (colorsPath.isEmpty()) {
        const QString beside = Beside(path, CVoltDoc::GetDefFileName().GetString());
        if (QFileInfo::exists(beside))
            colorsPath = beside;
    }
    auto pDoc = std::make_unique<CVoltDoc>();
    if (!colorsPath.isEmpty()) {
        // The document reports its own failures to the user through the UI backend.
        if (!pDoc->OnOpenDocument(LibraryPath(colorsPath).c_str())) {
            Error(QStringLiteral("无法读取电压颜色文件：\n%1").arg(colorsPath));
            return false;
        }
        // Opening does not set the path; saving the colours writes back to the file opened.
        pDoc->SetPathName(LibraryPath(colorsPath).c_str());
    }

    // The shown table goes with the shown case; its unsaved changes are the user's to keep.
    if (!MayDropColors())
        return false;
    // The symbols given, else those beside the case, else those installed with the viewer.
    QString installedNote;
    const QString figuresPath =
        !figures.isEmpty() ? figures
                           : viewer::SymbolFile(path, viewer::Document::Case, {}, installedNote);
    // Loading the symbols replaces every figure the shown scene points at.
    Clear();
    if (!CFigure::OpenFigureFile(LibraryPath(figuresPath).c_str(), FALSE)) {
        Error(QStringLiteral("无法读取图符文件：\n%1").arg(figuresPath));
        return false;
    }
    pelmora::network::SplitTransformerWindings();
    m_case = std::move(c);
    m_at = std::move(*at);
    m_pDoc = std::move(pDoc);
    m_casePath = path;
    m_colorsPath = colorsPath;
    m_figuresPath = figuresPath;
    Rebuild(true, true);
    setWindowTitle(QStringLiteral("%1[*] - pelmora-view").arg(QFileInfo(path).fileName()));
    ShowModified();
    QStringList notes;
    if (m_colorsPath.isEmpty())
        notes << QStringLiteral("案例旁没有电压颜色文件（%1）：各电压等级均为默认颜色")
                     .arg(CVoltDoc::GetDefFileName().GetString());
    if (!installedNote.isEmpty())
        notes << installedNote;
    if (!notes.isEmpty())
        statusBar()->showMessage(notes.join(QStringLiteral("；")));
    return true;
}

bool NetworkWindow::Rebuild(bool bFit, bool bAsk) {
    if (!m_case || !m_pDoc)
        return false;
    m_pView->SetNetwork(nullptr, nullptr, false);
    m_scene.reset();
    // The document asks about a voltage no range covers while its countdown lasts; after the
    // first build the user has answered for each level, so later builds do not ask again.
    const int nWarning = m_pDoc->IsWarning();
    if (!bAsk)
        m_pDoc->SetWarning(0);
    m_scene = pelmora::network::NetworkScene::Build(*m_case, m_at, *m_pDoc,
                                                    pelmora::network::Labels::Auto);
    if (!bAsk)
        m_pDoc->SetWarning(nWarning);
    m_pView->SetNetwork(&*m_case, &*m_scene, bFit);
    statusBar()->showMessage(QStringLiteral("%1 · 母线 %2 · 支路 %3 · %4 · %5")
                                 .arg(m_casePath)
                                 .arg(m_case->buses.size())
                                 .arg(m_case->branches.size())
                                 .arg(m_colorsPath, m_figuresPath));
    return true;
}

std::vector<float> NetworkWindow::MissingVoltages() const {
    return m_scene ? m_scene->MissingVoltages() : std::vector<float>{};
}

void NetworkWindow::EditVoltageColors() {
    if (!m_pDoc)
        return;
    // 1 when the user changed, saved or recoloured something: the network is drawn anew.
    if (m_pDoc->ShowVoltages() == 1)
        Rebuild(false, false);
    ShowModified();
}

void NetworkWindow::SaveColors() {
    if (!m_pDoc)
        return;
    if (m_colorsPath.isEmpty()) {
        // No file was opened: the user names the one to write.
        const QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("保存电压颜色"),
                                         Beside(m_casePath, CVoltDoc::GetDefFileName().GetString()),
                                         QStringLiteral("电压颜色文件 (*.Fig);;所有文件 (*)"));
        if (path.isEmpty())
            return;
        m_pDoc->SetPathName(LibraryPath(path).c_str());
        if (!m_pDoc->SaveVoltDoc()) {
            m_pDoc->SetPathName("");
            ShowModified();
            return;
        }
        m_colorsPath = path;
    } else if (!m_pDoc->SaveVoltDoc()) {
        ShowModified();
        return;
    }
    statusBar()->showMessage(QStringLiteral("已保存 %1").arg(m_colorsPath), 5000);
    ShowModified();
}

bool NetworkWindow::Find(const QString& text) {
    if (!m_case)
        return false;
    const std::optional<size_t> iBus = NetworkView::FindBus(*m_case, text);
    if (!iBus) {
        statusBar()->showMessage(QStringLiteral("找不到母线“%1”").arg(text.simplified()), 5000);
        return false;
    }
    m_pView->ShowBus(*iBus);
    statusBar()->showMessage(
        NetworkView::DescribeBus(*m_case, *iBus).replace('\n', QStringLiteral("  ·  ")));
    return true;
}

bool NetworkWindow::Export(const QString& path) {
    if (!m_scene)
        return false;
    pelmora::PictureWriter writer(m_scene->Width(), m_scene->Height());
    writer.SetSmooth(!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive));
    QString why;
    if (!writer.Write(
            path, [&](CDC& dc, pelmora::QtPainterTarget& t) { m_scene->Paint(dc, t); }, &why)) {
        Error(QStringLiteral("无法导出：\n%1").arg(why));
        return false;
    }
    statusBar()->showMessage(QStringLiteral("已导出 %1").arg(path), 5000);
    return true;
}

void NetworkWindow::OpenWithDialog() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("打开案例"), QFileInfo(m_casePath).path(),
                                     QStringLiteral("潮流案例 (*.m);;所有文件 (*)"));
    if (!path.isEmpty())
        OpenCase(path);
}

void NetworkWindow::ExportWithDialog() {
    if (!m_scene)
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出"), QFileInfo(m_casePath).completeBaseName() + ".png",
        QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
    if (!path.isEmpty())
        Export(path);
}
