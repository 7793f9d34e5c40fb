#include "ViewerWindow.h"

#include "ColorsQuestion.h"

#include <pelmora/Qt.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>

namespace {

constexpr int kMaxRecent = 8;

using viewer::Beside;
using viewer::LibraryPath;

} // namespace

ViewerWindow::ViewerWindow() : m_pView(new DiagramView(this)) {
    setCentralWidget(m_pView);
    setWindowTitle(QStringLiteral("pelmora-view"));
    // As large as the diagram wants, within the screen's free area.
    QSize size(1280, 800);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        size = size.boundedTo(pScreen->availableSize() * 0.9);
    resize(size);

    QMenu* pFile = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    pFile->addAction(QStringLiteral("打开(&O)…"), QKeySequence::Open, this,
                     &ViewerWindow::OpenWithDialog);
    m_pRecent = pFile->addMenu(QStringLiteral("最近的文件(&R)"));
    pFile->addAction(QStringLiteral("导出(&E)…"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                     [this] { ExportWithDialog(pelmora::diagram::Style::Colour); });
    pFile->addAction(QStringLiteral("导出打印版(&P)…"), this,
                     [this] { ExportWithDialog(pelmora::diagram::Style::Print); });
    pFile->addSeparator();
    pFile->addAction(QStringLiteral("退出(&X)"), QKeySequence::Quit, this, &QWidget::close);

    QMenu* pView = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    pView->addAction(QStringLiteral("放大"), QKeySequence::ZoomIn, m_pView, &DiagramView::ZoomIn);
    pView->addAction(QStringLiteral("缩小"), QKeySequence::ZoomOut, m_pView, &DiagramView::ZoomOut);
    pView->addAction(QStringLiteral("适合窗口"), QKeySequence(Qt::CTRL | Qt::Key_0), m_pView,
                     &DiagramView::FitToWindow);

    QMenu* pColors = menuBar()->addMenu(QStringLiteral("电压(&C)"));
    pColors->addAction(QStringLiteral("电压颜色…"), this, &ViewerWindow::EditVoltageColors);
    pColors->addAction(QStringLiteral("保存颜色(&S)"), QKeySequence::Save, this,
                       &ViewerWindow::SaveColors);
    pColors->addSeparator();
    pColors->addAction(QStringLiteral("重新载入图符"), QKeySequence::Refresh, this,
                       &ViewerWindow::ReloadSymbols);
    FillRecentMenu();
}

ViewerWindow::~ViewerWindow() {
    // The scene points at figures of the registry; both go before the module's teardown.
    m_scene.reset();
    CFigure::RemoveAllFigures();
}

void ViewerWindow::Clear(bool bKeepColors) {
    m_pView->SetScene(nullptr, false);
    m_scene.reset();
    m_diagram.reset();
    m_diagramPath.clear();
    if (!bKeepColors) {
        m_pDoc.reset();
        setWindowTitle(QStringLiteral("pelmora-view"));
    }
    ShowModified();
}

void ViewerWindow::ShowModified() {
    setWindowModified(m_pDoc && m_pDoc->IsModified());
}

bool ViewerWindow::MayDropColors() {
    return viewer::MayDropColors(m_pDoc.get(), m_colorsPath, [this] { SaveColors(); });
}

void ViewerWindow::closeEvent(QCloseEvent* pEvent) {
    if (MayDropColors())
        pEvent->accept();
    else
        pEvent->ignore();
}

void ViewerWindow::Error(const QString& text) {
    viewer::ShowError(text);
}

bool ViewerWindow::OpenDiagram(const QString& path, const QString& colors, const QString& figures) {
    std::string error;
    std::optional<pelmora::diagram::Diagram> d =
        pelmora::diagram::ReadDiagramFile(path.toStdString(), error);
    if (!d) {
        Error(QStringLiteral("无法打开图形文件：\n%1").arg(QString::fromStdString(error)));
        return false;
    }
    const QString colorsPath =
        !colors.isEmpty()
            ? colors
            : Beside(path, d->voltageColors.empty() ? CVoltDoc::GetDefFileName().GetString()
                                                    : d->voltageColors);
    // The document reports its own failures to the user through the UI backend.
    auto pDoc = std::make_unique<CVoltDoc>();
    if (!pDoc->OnOpenDocument(LibraryPath(colorsPath).c_str()))
        return false; // the document has told the user why, in one box
    // Opening does not set the path; saving the colours writes back to the file opened.
    pDoc->SetPathName(LibraryPath(colorsPath).c_str());

    // The shown table goes with the shown diagram; its unsaved changes are the user's to keep.
    if (!MayDropColors())
        return false;
    // The symbols given, else the diagram's own, else those installed with the viewer.
    QString installedNote;
    const QString figuresPath =
        !figures.isEmpty()
            ? figures
            : viewer::SymbolFile(path, viewer::Document::Diagram, d->figures, installedNote);
    // Loading the symbols replaces every figure the shown scene points at: whatever happens
    // next, the old diagram is gone.
    Clear();
    if (!CFigure::OpenFigureFile(LibraryPath(figuresPath).c_str(), FALSE))
        return false; // the loader has told the user why, in one box
    pelmora::diagram::Error e;
    if (!pelmora::diagram::ApplyGroups(*d, e)) {
        Error(QString::fromStdString(pelmora::diagram::FormatError(path.toStdString(), e)));
        CFigure::RemoveAllFigures();
        return false;
    }
    m_diagram = std::move(d);
    m_pDoc = std::move(pDoc);
    m_diagramPath = path;
    m_colorsPath = colorsPath;
    m_figuresPath = figuresPath;
    if (!Rebuild(true))
        return false;
    // Qt shows the mark "[*]" while the colours hold unsaved changes.
    setWindowTitle(QStringLiteral("%1[*] - pelmora-view").arg(QFileInfo(path).fileName()));
    ShowModified();
    AddRecent(path);
    if (!installedNote.isEmpty())
        statusBar()->showMessage(installedNote);
    return true;
}

bool ViewerWindow::Rebuild(bool bFit) {
    if (!m_diagram || !m_pDoc)
        return false;
    // The picture stays behind a question the new scene may ask.
    m_pView->Freeze();
    m_scene.reset();
    pelmora::diagram::Error e;
    // A voltage that no range covers asks the user here, through the UI backend.
    m_scene = pelmora::diagram::Scene::Build(*m_diagram, *m_pDoc, e);
    if (!m_scene) {
        Error(
            QString::fromStdString(pelmora::diagram::FormatError(m_diagramPath.toStdString(), e)));
        return false;
    }
    m_pView->SetScene(&*m_scene, bFit);
    statusBar()->showMessage(
        QStringLiteral("%1 · %2 · %3").arg(m_diagramPath, m_colorsPath, m_figuresPath));
    return true;
}

void ViewerWindow::EditVoltageColors() {
    if (!m_pDoc)
        return;
    // 1 when the user changed, saved or recoloured something: the picture is drawn anew.
    if (m_pDoc->ShowVoltages() == 1)
        Rebuild(false);
    ShowModified();
}

void ViewerWindow::SaveColors() {
    if (m_pDoc && m_pDoc->SaveVoltDoc())
        statusBar()->showMessage(QStringLiteral("已保存 %1").arg(m_colorsPath), 5000);
    ShowModified();
}

void ViewerWindow::ReloadSymbols() {
    if (!m_diagram)
        return;
    // The picture stays behind the summary box; the scene's figures are about to go.
    m_pView->Freeze();
    m_scene.reset();
    // With the summary box, which tells the user how many figures were read.
    pelmora::diagram::Error e;
    if (!CFigure::OpenFigureFile(LibraryPath(m_figuresPath).c_str(), TRUE)) {
        // The loader has told the user why.
    } else if (!pelmora::diagram::ApplyGroups(*m_diagram, e)) {
        Error(
            QString::fromStdString(pelmora::diagram::FormatError(m_diagramPath.toStdString(), e)));
    } else {
        Rebuild(false);
        return;
    }
    // Without its symbols the diagram cannot be shown; the window stays empty, and the colours,
    // which may hold changes, stay to be saved.
    Clear(true);
}

bool ViewerWindow::Export(const QString& path, pelmora::diagram::Style style) {
    if (!m_scene || !m_diagram || !m_pDoc)
        return false;
    // The print style is a scene of its own, resolved as the shown one was and gone after.
    std::optional<pelmora::diagram::Scene> print;
    if (style == pelmora::diagram::Style::Print) {
        pelmora::diagram::Error e;
        print = pelmora::diagram::Scene::Build(*m_diagram, *m_pDoc, e, style);
        if (!print) {
            Error(QString::fromStdString(
                pelmora::diagram::FormatError(m_diagramPath.toStdString(), e)));
            return false;
        }
    }
    const pelmora::diagram::Scene& scene = print ? *print : *m_scene;
    // As pelmora diagram writes it: a PNG keeps the exact pixels, vector files get vector shapes.
    pelmora::PictureWriter writer(scene.Width(), scene.Height());
    writer.SetSmooth(!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive));
    QString why;
    if (!writer.Write(
            path, [&](CDC& dc, pelmora::QtPainterTarget& t) { scene.Paint(dc, t); }, &why)) {
        Error(QStringLiteral("无法导出：\n%1").arg(why));
        return false;
    }
    statusBar()->showMessage(QStringLiteral("已导出 %1").arg(path), 5000);
    return true;
}

void ViewerWindow::OpenWithDialog() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("打开图形"), QFileInfo(m_diagramPath).path(),
        QStringLiteral("图形文件 (*.dia);;所有文件 (*)"));
    if (!path.isEmpty())
        OpenDiagram(path);
}

void ViewerWindow::ExportWithDialog(pelmora::diagram::Style style) {
    if (!m_scene)
        return;
    const bool bPrint = style == pelmora::diagram::Style::Print;
    const QString path = QFileDialog::getSaveFileName(
        this, bPrint ? QStringLiteral("导出打印版") : QStringLiteral("导出"),
        QFileInfo(m_diagramPath).completeBaseName() + (bPrint ? "-print.png" : ".png"),
        QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
    if (!path.isEmpty())
        Export(path, style);
}

void ViewerWindow::AddRecent(const QString& path) {
    QSettings settings(QStringLiteral("pelmora"), QStringLiteral("pelmora-view"));
    QStringList recent = settings.value(QStringLiteral("recent")).toStringList();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > kMaxRecent)
        recent.removeLast();
    settings.setValue(QStringLiteral("recent"), recent);
    FillRecentMenu();
}

void ViewerWindow::FillRecentMenu() {
    m_pRecent->clear();
    QSettings settings(QStringLiteral("pelmora"), QStringLiteral("pelmora-view"));
    const QStringList recent = settings.value(QStringLiteral("recent")).toStringList();
    for (const QString& path : recent)
        m_pRecent->addAction(path, this, [this, path] { OpenDiagram(path); });
    m_pRecent->setEnabled(!recent.isEmpty());
}
