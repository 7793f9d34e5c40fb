// The Qt Widgets backend as a user meets it: real dialogs and message boxes, driven with mouse
// clicks and key presses, offscreen.
#include "editor/EditorSupport.h"
#include "editor/VoltColorDlg.h"
#include "module/Resource.h"
#include "platform/qt/QtUiBackend.h"
#include "platform/qt/QtUiControls.h"
#include "platform/qt/QtUiDialog.h"
#include "voltage/VoltDoc.h"

#include "platform/headless/RecordingTarget.h"
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

using pelmora::QtUiDialog;
using pelmora::QtUiListBox;
using pelmora::test::AddRange;

namespace {

const char kLowerTooWide[] = "低电压范围的线宽不能大于高电压范围的线宽，\n它的宽度将被自动地调整。";
const char kOverlap[] = "此电压范围与其它的重叠，操作取消。";

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Runs the step on the next modal window that comes up above the one up now, once it is shown.
void OnNextModal(std::function<void(QWidget*)> step) {
    QWidget* pBelow = QApplication::activeModalWidget();
    auto* pTimer = new QTimer;
    pTimer->setInterval(5);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, pBelow, step] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == pBelow || !w->isVisible())
            return;
        pTimer->stop();
        pTimer->deleteLater();
        QTest::qWait(1);
        step(w);
    });
    pTimer->start();
}

QtUiDialog* AsDialog(QWidget* w, UINT nIDTemplate) {
    auto* d = dynamic_cast<QtUiDialog*>(w);
    if (!d || d->Dialog().GetTemplateID() != nIDTemplate) {
        qWarning("expected dialog %u", nIDTemplate);
        return nullptr;
    }
    return d;
}

template <class W = QWidget> W* Control(QtUiDialog* d, int nID) {
    return d ? dynamic_cast<W*>(d->WidgetOf(pelmora::AfxFindChild(d->Dialog().m_hWnd, nID)))
             : nullptr;
}

[[maybe_unused]] int FocusedId(QtUiDialog* d) {
    HWND h = d->WindowOf(QApplication::focusWidget());
    return h ? CWnd::FromHandle(h)->GetDlgCtrlID() : 0;
}

void Click(QWidget* w) {
    if (w)
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Types into an edit as a user does: the old text selected, then the new one key by key.
void TypeInto(QLineEdit* e, const char* text) {
    if (!e)
        return;
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, QString::fromLatin1(text));
}

// Picks the width by keys on the closed drop-down list: Home goes to the widest, each Down one
// narrower.
void PickWidth(QComboBox* c, int nWidth) {
    if (!c)
        return;
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Home);
    for (int w = g_nMaxWidth; w > nWidth; --w)
        QTest::keyClick(c, Qt::Key_Down);
}

// Chooses the colour in the chooser that a click on the picker opens.
void ChooseColor(QWidget* pPicker, COLORREF cr) {
    OnNextModal([cr](QWidget* w) {
        auto* pChooser = qobject_cast<QColorDialog*>(w);
        QVERIFY(pChooser);
        pChooser->setCurrentColor(QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
        QTest::keyClick(pChooser, Qt::Key_Return);
    });
    Click(pPicker);
}

// The range dialog, filled in and confirmed with Enter.
[[maybe_unused]] void FillRange(QtUiDialog* prop, const char* upper, const char* lower, int nWidth, COLORREF cr) {
    TypeInto(Control<QLineEdit>(prop, IDC_UPPER), upper);
    TypeInto(Control<QLineEdit>(prop, IDC_LOWER), lower);
    PickWidth(Control<QComboBox>(prop, IDC_WIDTH), nWidth);
    ChooseColor(Control(prop, IDC_COLOR), cr);
    QTest::keyClick(Control(prop, IDC_LOWER), Qt::Key_Return);
}

// Answers the next message box with a key, after checking its text.
[[maybe_unused]] void AnswerBox(const char* text, Qt::Key key, std::string* pSeen = nullptr) {
    OnNextModal([=](QWidget* w) {
        auto* pBox = qobject_cast<QMessageBox*>(w);
        QVERIFY(pBox);
        if (pSeen)
            *pSeen = pBox->text().toStdString();
        if (text)
            QCOMPARE(pBox->text(), U(text));
        QTest::keyClick(pBox, key);
    });
}

[[maybe_unused]] std::vector<float> RowUppers(const CVoltColorDlg& dlg) {
    std::vector<float> v;
    for (int i = 0; i < dlg.m_lbVoltages.GetCount(); ++i)
        v.push_back(reinterpret_cast<CVoltage*>(dlg.m_lbVoltages.GetItemData(i))->m_fUpper);
    return v;
}

} // namespace

class QtUiBackendTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QApplication::setApplicationDisplayName(QStringLiteral("Pelmora host"));
        QVERIFY(pelmora::InstallQtUiBackend());
    }

    void pickerPaints() {
        CVoltDoc doc;
        AddRange(doc, 500, 220, 4, 0x0000FF);
        OnNextModal([](QWidget* w) {
            QtUiDialog* d = AsDialog(w, IDD_VOLTCOLOR);
            QVERIFY(d);
            QWidget* p = Control(d, IDC_DCCOLOR);
            QVERIFY(p);
            qWarning() << p->geometry() << p->isVisible();
            {
                pelmora::RecordingTarget t;
                CDC dc(&t);
                pelmora::AfxPaintButton(d->WindowOf(p), dc);
                qWarning() << "calls" << t.Calls().size();
                for (auto& c : t.Calls()) qWarning() << pelmora::Describe(c).c_str();
            }
            d->grab().save("/tmp/i9shot/grab.png");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        doc.ShowVoltages();
    }
};

QTEST_MAIN(QtUiBackendTest)
#include "QtUiBackendTest.moc"
