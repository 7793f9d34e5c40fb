// pelmora edit's session on the Qt backend, driven with real clicks and keys, offscreen: it
// saves to the file it opened wherever that is, and asks before changes are lost.
#include "EditSession.h"
#include "module/Resource_p.h"
#include "platform/qt/QtUiBackend.h"
#include "qtwidgets/QtUiSupport.h"
#include "voltage/VoltDoc.h"

#include <QColorDialog>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace pelmora::test;
using pelmora::QtUiDialog;
using pelmora::tool::EditOutcome;
using pelmora::tool::EditVoltageFile;

namespace fs = std::filesystem;

namespace {

const COLORREF kNewDC = RGB(0x12, 0x34, 0x56);
const char kAsk[] = "”中的电压颜色已修改。\n是否保存更改？";

std::optional<std::string> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The DC colour that a voltage-colour file holds (bytes 4 to 7, little-endian).
COLORREF FileDC(const fs::path& p) {
    const std::optional<std::string> b = Bytes(p);
    if (!b || b->size() < 8)
        return COLORREF(-1);
    COLORREF cr = 0;
    for (int i = 3; i >= 0; --i)
        cr = (cr << 8) | static_cast<unsigned char>((*b)[4 + i]);
    return cr;
}

// The DC colour chosen in the chooser that the DC picker opens.
void ChooseDC(QtUiDialog* d, COLORREF cr) {
    OnNextModal([cr](QWidget* w) {
        auto* pChooser = qobject_cast<QColorDialog*>(w);
        QVERIFY(pChooser);
        pChooser->setCurrentColor(QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
        QTest::keyClick(pChooser, Qt::Key_Return);
    });
    Click(Control(d, IDC_DCCOLOR));
}

// The next voltage colour dialog, with the step run on it.
void OnDialog(std::function<void(QtUiDialog*)> step) {
    OnNextModal([step](QWidget* w) {
        QtUiDialog* d = AsDialog(w, IDD_VOLTCOLOR);
        QVERIFY(d);
        step(d);
    });
}

// The question before changes are lost, answered with a key.
void OnQuestion(Qt::Key key) {
    OnNextModal([key](QWidget* w) {
        auto* pBox = qobject_cast<QMessageBox*>(w);
        QVERIFY(pBox);
        QVERIFY2(pBox->text().contains(U(kAsk)), qPrintable(pBox->text()));
        QTest::keyClick(pBox, key);
    });
}

// The session as pelmora edit runs it: the dialog's title names the file and marks changes.
EditOutcome Edit(const std::string& file) {
    const QString title = QString::fromStdString(fs::path(file).filename().string());
    return EditVoltageFile(file, [&](CVoltDoc* pDoc) {
        if (pDoc)
            pelmora::SetQtUiDocument(title, [pDoc] { return pDoc->IsModified() != FALSE; });
        else
            pelmora::SetQtUiDocument(QString(), nullptr);
    });
}

} // namespace

class EditSessionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ModalWatchdog m_watchdog;
    fs::path m_root, m_cwd, m_here;
    std::string m_hereBytes;

    fs::path Root() const { return m_root; }

private slots:
    void initTestCase() {
        QVERIFY(pelmora::InstallQtUiBackend());
        m_here = fs::current_path();
    }
    // Each case runs in a folder of its own, from a current folder that holds a table of its
    // own, Pelmora.Fig, which nothing may touch.
    void init() {
        ModalSteps::Get().Clear();
        m_watchdog.Start();
        m_root = fs::path(m_dir.path().toStdString()) / QTest::currentTestFunction() /
                 (QTest::currentDataTag() ? QTest::currentDataTag() : "");
        fs::remove_all(m_root);
        m_cwd = m_root / "cwd";
        fs::create_directories(m_cwd);
        fs::create_directories(m_root / "elsewhere");
        fs::copy_file(PELMORA_SOURCE_DIR "/examples/Pelmora.Fig", m_cwd / "Pelmora.Fig");
        fs::copy_file(PELMORA_SOURCE_DIR "/examples/Pelmora.Fig",
                      m_root / "elsewhere" / "table.Fig");
        m_hereBytes = *Bytes(m_cwd / "Pelmora.Fig");
        fs::current_path(m_cwd);
    }
    void cleanup() {
        fs::current_path(m_here);
        const bool bFired = m_watchdog.Stop();
        QCOMPARE(ModalSteps::Get().Pending(), 0);
        ModalSteps::Get().Clear();
        QVERIFY2(!bFired, "a window was left waiting for an answer");
        QVERIFY(!QApplication::activeModalWidget());
        fs::permissions(m_root / "elsewhere" / "table.Fig", fs::perms::owner_write,
                        fs::perm_options::add);
    }

    // A colour chosen, Save, Esc: the file the user named holds the colour, whether it is new,
    // elsewhere, behind a link; a read-only file is refused and the change discarded.
    void saveGoesToTheFileOpened_data() {
        QTest::addColumn<QString>("name");   // as given, from the current folder
        QTest::addColumn<QString>("target"); // the file that holds the table afterwards
        QTest::addColumn<bool>("bWritable");
        QTest::addColumn<int>("outcome");
        QTest::newRow("new file") << "../elsewhere/new.Fig"
                                  << "elsewhere/new.Fig" << true << int(EditOutcome::Saved);
        QTest::newRow("existing, in another folder")
            << "../elsewhere/table.Fig"
            << "elsewhere/table.Fig" << true << int(EditOutcome::Saved);
        QTest::newRow("through a link") << "link.Fig"
                                        << "elsewhere/table.Fig" << true << int(EditOutcome::Saved);
        QTest::newRow("read-only") << "../elsewhere/table.Fig"
                                   << "elsewhere/table.Fig" << false << int(EditOutcome::Discarded);
    }
    void saveGoesToTheFileOpened() {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(bool, bWritable);
        QFETCH(int, outcome);
        fs::create_symlink("../elsewhere/table.Fig", m_cwd / "link.Fig");
        const fs::path file = m_root / target.toStdString();
        if (!bWritable)
            fs::permissions(
                file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        const std::optional<std::string> before = Bytes(file);

        OnDialog([&](QtUiDialog* d) {
            ChooseDC(d, kNewDC);
            QVERIFY(d->isWindowModified());
            if (!bWritable) // the library's own report of the failed save
                OnNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
            Click(Control(d, IDC_SAVE));
            QCOMPARE(d->isWindowModified(), !bWritable);
            if (!bWritable)
                OnQuestion(Qt::Key_N); // discard
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(int(Edit(name.toStdString())), outcome);

        if (bWritable) {
            QCOMPARE(FileDC(file), kNewDC);
            if (before) // the rest of the table is kept
                QCOMPARE(Bytes(file)->substr(8), before->substr(8));
        } else {
            QCOMPARE(Bytes(file), before);
        }
        QVERIFY(fs::is_symlink(m_cwd / "link.Fig"));
        QCOMPARE(*Bytes(m_cwd / "Pelmora.Fig"), m_hereBytes);
        int nInCwd = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_cwd))
            ++nInCwd;
        QCOMPARE(nInCwd, 2); // Pelmora.Fig and the link, nothing new
    }

    // Esc with a change not in the file asks; each answer does what it says, Cancel going back
    // to the table. A table left as the file holds it asks nothing.
    void closingWithChangesAsks_data() {
        QTest::addColumn<QList<int>>("answers"); // keys on the question, in turn
        QTest::addColumn<bool>("bChange");
        QTest::addColumn<bool>("bSaveFirst");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("bFileChanged");
        QTest::newRow("save") << QList<int>{Qt::Key_Y} << true << false << int(EditOutcome::Saved)
                              << true;
        QTest::newRow("discard") << QList<int>{Qt::Key_N} << true << false
                                 << int(EditOutcome::Discarded) << false;
        QTest::newRow("cancel, then discard") << QList<int>{Qt::Key_Escape, Qt::Key_N} << true
                                              << false << int(EditOutcome::Discarded) << false;
        QTest::newRow("saved already")
            << QList<int>{} << true << true << int(EditOutcome::Saved) << true;
        QTest::newRow("nothing changed")
            << QList<int>{} << false << false << int(EditOutcome::Unchanged) << false;
    }
    void closingWithChangesAsks() {
        QFETCH(QList<int>, answers);
        QFETCH(bool, bChange);
        QFETCH(bool, bSaveFirst);
        QFETCH(int, outcome);
        QFETCH(bool, bFileChanged);
        const fs::path file = m_root / "elsewhere" / "table.Fig";
        const std::string before = *Bytes(file);
        int nShown = 0;
        OnDialog([&](QtUiDialog* d) {
            ++nShown;
            QVERIFY(d->windowTitle().contains(QStringLiteral("table.Fig")));
            QVERIFY(!d->isWindowModified());
            if (bChange) {
                QTest::keyClick(Control(d, IDC_VOLTAGE_LIST), Qt::Key_Delete);
                QVERIFY(d->isWindowModified());
            }
            if (bSaveFirst)
                Click(Control(d, IDC_SAVE));
            for (int i = 0; i < answers.size(); ++i) {
                if (i > 0) // Cancel brought the table back, still changed
                    OnDialog([&](QtUiDialog* again) {
                        ++nShown;
                        QVERIFY(again->isWindowModified());
                        QTest::keyClick(again, Qt::Key_Escape);
                    });
                OnQuestion(Qt::Key(answers[i]));
            }
            QTest::keyClick(d, bSaveFirst ? Qt::Key_Return : Qt::Key_Escape);
        });
        QCOMPARE(int(Edit("../elsewhere/table.Fig")), outcome);
        QCOMPARE(nShown, answers.size() > 1 ? 2 : 1);
        QCOMPARE(*Bytes(file) != before, bFileChanged);
        if (bFileChanged) {
            CVoltDoc saved;
            QVERIFY(saved.OnOpenDocument((m_root / "elsewhere" / "table.Fig").c_str()));
            QCOMPARE(saved.m_voltages.GetSize(), 7); // the top row deleted
        }
        QCOMPARE(*Bytes(m_cwd / "Pelmora.Fig"), m_hereBytes);
    }

    // What pelmora edit prints and returns for each outcome: the user learns what became of the
    // changes, and a script can tell a file left behind the edit.
    void noteAndStatusTellTheOutcome_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("nStatus");
        QTest::newRow("saved") << int(EditOutcome::Saved) << "t.Fig: saved" << 0;
        QTest::newRow("unchanged") << int(EditOutcome::Unchanged) << "t.Fig: nothing to save" << 0;
        QTest::newRow("discarded")
            << int(EditOutcome::Discarded) << "t.Fig: changes discarded" << 1;
        QTest::newRow("unreadable") << int(EditOutcome::Unreadable) << "t.Fig: cannot be read" << 1;
    }
    void noteAndStatusTellTheOutcome() {
        QFETCH(int, outcome);
        QFETCH(QString, note);
        QFETCH(int, nStatus);
        const std::string s = pelmora::tool::EditNote("t.Fig", EditOutcome(outcome));
        QVERIFY2(s.rfind("pelmora: " + note.toStdString(), 0) == 0, s.c_str());
        QCOMPARE(pelmora::tool::EditStatus(EditOutcome(outcome)), nStatus);
    }

    // A new table that was never changed leaves no file behind.
    void anUntouchedNewTableMakesNoFile() {
        OnDialog([](QtUiDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        QCOMPARE(int(Edit("fresh.Fig")), int(EditOutcome::Unchanged));
        QVERIFY(!fs::exists(m_cwd / "fresh.Fig"));
    }
};

int main(int argc, char** argv) {
    // Qt's own settings and caches go to test locations, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    EditSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EditSessionTest.moc"
