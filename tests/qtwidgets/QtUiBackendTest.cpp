// The Qt Widgets backend as a user meets it: real dialogs and message boxes, driven with mouse
// clicks and key presses, offscreen.
#include "platform/qt/QtUiBackend.h"
#include "editor/EditorSupport.h"
#include "editor/VoltColorDlg.h"
#include "module/Resource_p.h"
#include "platform/DialogTemplate.h"
#include "platform/Module.h"
#include "platform/qt/QtUiControls.h"
#include "platform/qt/QtUiDialog.h"
#include "qtwidgets/QtUiSupport.h"
#include "voltage/VoltDoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <string>
#include <vector>

using pelmora::QtUiDialog;
using pelmora::QtUiListBox;
using namespace pelmora::test;

namespace {

const char kLowerTooWide[] = "低电压范围的线宽不能大于高电压范围的线宽，\n它的宽度将被自动地调整。";
const char kOverlap[] = "此电压范围与其它的重叠，操作取消。";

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

// The range dialog, filled in and confirmed with Enter; beforeOk queues what Enter brings.
void FillRange(QtUiDialog* prop, const char* upper, const char* lower, int nWidth, COLORREF cr,
               const std::function<void()>& beforeOk = nullptr) {
    TypeInto(Control<QLineEdit>(prop, IDC_UPPER), upper);
    TypeInto(Control<QLineEdit>(prop, IDC_LOWER), lower);
    PickWidth(Control<QComboBox>(prop, IDC_WIDTH), nWidth);
    ChooseColor(Control(prop, IDC_COLOR), cr);
    if (beforeOk)
        beforeOk();
    QTest::keyClick(Control(prop, IDC_LOWER), Qt::Key_Return);
}

// A host's own dialog on a template of its own: a label with its mnemonic first, two edits, OK
// and Cancel. Its initialisation puts the focus on the second edit itself, and it counts the
// first edit's EN_CHANGE.
constexpr UINT kHostDialog = 9001;
constexpr int kName = 100, kOther = 101;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
const AFX_DLGITEMTEMPLATE kHostItems[] = {
    {WC_STATIC, IDC_STATIC, "&Name:", kChild, 0, 5, 7, 40, 8},
    {WC_EDIT, kName, "10", kChild | WS_BORDER | WS_TABSTOP, 0, 50, 5, 60, 12},
    {WC_STATIC, IDC_STATIC, "Other:", kChild, 0, 5, 24, 40, 8},
    {WC_EDIT, kOther, "7", kChild | WS_BORDER | WS_TABSTOP, 0, 50, 22, 60, 12},
    {WC_BUTTON, IDOK, "OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 5, 40, 50, 14},
    {WC_BUTTON, IDCANCEL, "Cancel", kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 60, 40, 50, 14},
};
const AFX_DLGTEMPLATE kHostDialogs[] = {
    {kHostDialog, "Host", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0,
     120, 60, "宋体", 9, kHostItems, int(std::size(kHostItems)), nullptr, 0},
};
const AFX_MODULE_RESOURCES kHostResources = {"QtUiHost", nullptr, 0, nullptr, 0, kHostDialogs, 1};

class CHostDialog : public CDialog {
public:
    CHostDialog() : CDialog(kHostDialog, nullptr) {}
    int m_nNameChanges = 0;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        GetDlgItem(kOther)->SetFocus();
        return FALSE; // the focus is set
    }
    void OnNameChange() { ++m_nNameChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostDialog, CDialog)
ON_EN_CHANGE(kName, CHostDialog::OnNameChange)
END_MESSAGE_MAP()

std::vector<float> RowUppers(const CVoltColorDlg& dlg) {
    std::vector<float> v;
    for (int i = 0; i < dlg.m_lbVoltages.GetCount(); ++i)
        v.push_back(reinterpret_cast<CVoltage*>(dlg.m_lbVoltages.GetItemData(i))->m_fUpper);
    return v;
}

} // namespace

// The table most tests start from: 220-500 kV width 4, then 35-110 kV width 2.
void TwoRanges(CVoltDoc& doc) {
    AddRange(doc, 500, 220, 4, 0x0000FF);
    AddRange(doc, 110, 35, 2, 0xFF0000);
}

// The voltage colour dialog of the document, with the step run on it once it shows; the
// result of ShowVoltages.
int ShowVoltages(CVoltDoc& doc, std::function<void(QtUiDialog*, CVoltColorDlg&)> step) {
    OnNextModal([step](QWidget* w) {
        QtUiDialog* d = AsDialog(w, IDD_VOLTCOLOR);
        QVERIFY(d);
        step(d, static_cast<CVoltColorDlg&>(d->Dialog()));
    });
    return doc.ShowVoltages();
}

// Its Add button with the range dialog run by the step.
void Add(QtUiDialog* d, std::function<void(QtUiDialog*)> step) {
    OnNextModal([step](QWidget* w) {
        QtUiDialog* prop = AsDialog(w, IDD_VOLTPROP);
        QVERIFY(prop);
        step(prop);
    });
    Click(Control(d, IDC_ADD));
}

class QtUiBackendTest : public QObject {
    Q_OBJECT

    ModalWatchdog m_watchdog;

private slots:
    void initTestCase() {
        QApplication::setApplicationDisplayName(QStringLiteral("Pelmora host"));
        QVERIFY(pelmora::InstallQtUiBackend());
        QVERIFY(dynamic_cast<pelmora::QtUiBackend*>(&pelmora::AfxGetUiBackend()));
        static AFX_EXTENSION_MODULE host;
        QVERIFY(AfxInitExtensionModule(host, &kHostResources));
        new CDynLinkLibrary(host);
    }
    void init() {
        ModalSteps::Get().Clear();
        m_watchdog.Start();
    }
    void cleanup() {
        const bool bFired = m_watchdog.Stop();
        QCOMPARE(ModalSteps::Get().Pending(), 0);
        ModalSteps::Get().Clear();
        QVERIFY2(!bFired, "a window was left waiting for an answer");
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A box has the style's icon and buttons and the application's name as caption; the key
    // pressed gives the answer.
    void messageBoxAnsweredByKey_data() {
        QTest::addColumn<uint>("nType");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("nAnswer");
        QTest::addColumn<int>("icon");
        const uint kQuestion = MB_YESNO | MB_ICONQUESTION;
        QTest::newRow("YesNo Enter")
            << kQuestion << int(Qt::Key_Return) << 0 << IDYES << int(QMessageBox::Question);
        QTest::newRow("YesNo Esc")
            << kQuestion << int(Qt::Key_Escape) << 0 << IDNO << int(QMessageBox::Question);
        QTest::newRow("YesNo Alt+N") << kQuestion << int(Qt::Key_N) << int(Qt::AltModifier) << IDNO
                                     << int(QMessageBox::Question);
        QTest::newRow("YesNo second default Enter") << (kQuestion | 0x100u) << int(Qt::Key_Return)
                                                    << 0 << IDNO << int(QMessageBox::Question);
        QTest::newRow("OK Esc") << uint(MB_OK | MB_ICONINFORMATION) << int(Qt::Key_Escape) << 0
                                << IDOK << int(QMessageBox::Information);
        QTest::newRow("OKCancel Esc") << uint(MB_OKCANCEL | MB_ICONERROR) << int(Qt::Key_Escape)
                                      << 0 << IDCANCEL << int(QMessageBox::Critical);
    }
    void messageBoxAnsweredByKey() {
        QFETCH(uint, nType);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, nAnswer);
        QFETCH(int, icon);
        OnNextModal([=](QWidget* w) {
            auto* pBox = qobject_cast<QMessageBox*>(w);
            QVERIFY(pBox);
            QCOMPARE(pBox->windowTitle(), QStringLiteral("Pelmora host"));
            QCOMPARE(pBox->text(), U(kOverlap));
            QCOMPARE(int(pBox->icon()), icon);
            QTest::keyClick(pBox, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        });
        QCOMPARE(AfxMessageBox(IDP_VOLT_OVERLAP, nType), nAnswer);
    }

    // The whole road of a colour query for a voltage that no range covers: Yes, Add, the
    // range typed in, Close; the query then answers with the new range's colour.
    void missingVoltageIsEnteredInTheDialogs() {
        CVoltDoc doc;
        TwoRanges(doc);
        AnswerBox("电压等级 (13.8kV) 不存在，您想输入它吗？", Qt::Key_Return);
        OnNextModal([](QWidget* w) {
            QtUiDialog* d = AsDialog(w, IDD_VOLTCOLOR);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), U("电压颜色管理"));
            Add(d, [](QtUiDialog* prop) {
                QCOMPARE(prop->windowTitle(), U("电压颜色(增加)"));
                FillRange(prop, "15", "10", 2, 0x00CCFF);
            });
            auto& dlg = static_cast<CVoltColorDlg&>(d->Dialog());
            QCOMPARE(RowUppers(dlg), (std::vector<float>{500, 110, 15}));
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), 2);
            QVERIFY(Control(d, IDC_SAVE)->isEnabled());
            Click(Control(d, IDOK));
        });
        QCOMPARE(doc.GetVoltageColor(13.8f), COLORREF(0x00CCFF));
        QCOMPARE(doc.GetVoltageWidth(13.8f), 2);
        QVERIFY(doc.IsModified());
        QCOMPARE(doc.IsWarning(), 4);
    }

    // A host that repaints while the question is up queries again from its paint event:
    // those queries get the default colour and ask nothing, and the countdown moves once.
    void repaintBehindTheQuestionAsksNothing() {
        CVoltDoc doc;
        TwoRanges(doc);
        int nPaints = 0;
        QWidget host;
        host.resize(50, 50);
        struct Painter : QObject {
            CVoltDoc& doc;
            int& nPaints;
            Painter(CVoltDoc& d, int& n) : doc(d), nPaints(n) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) {
                    ++nPaints;
                    if (doc.GetVoltageColor(13.8f) != doc.m_crDefColor)
                        qWarning("a nested query got another colour");
                }
                return false;
            }
        } painter(doc, nPaints);
        host.installEventFilter(&painter);
        host.show();
        OnNextModal([&](QWidget* w) {
            QVERIFY(qobject_cast<QMessageBox*>(w));
            for (int i = 0; i < 50; ++i)
                host.repaint();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QCOMPARE(doc.GetVoltageColor(13.8f), doc.m_crDefColor);
        QVERIFY(nPaints >= 50);
        QCOMPARE(doc.IsWarning(), 4);
    }

    // What a new range between the two brings: a notice that narrows it, a refusal, or
    // nothing at all when it is as wide as the row above.
    void addBringsItsNotice_data() {
        QTest::addColumn<QByteArray>("upper");
        QTest::addColumn<QByteArray>("lower");
        QTest::addColumn<int>("nWidth");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<std::vector<float>>("rows");
        QTest::addColumn<int>("nWidthAfter");
        QTest::newRow("too wide") << QByteArray("219") << QByteArray("111") << 5 << U(kLowerTooWide)
                                  << std::vector<float>{500, 219, 110} << 4;
        QTest::newRow("as wide as above") << QByteArray("219") << QByteArray("111") << 4
                                          << QString() << std::vector<float>{500, 219, 110} << 4;
        QTest::newRow("overlapping") << QByteArray("110") << QByteArray("35") << 2 << U(kOverlap)
                                     << std::vector<float>{500, 110} << 0;
    }
    void addBringsItsNotice() {
        QFETCH(QByteArray, upper);
        QFETCH(QByteArray, lower);
        QFETCH(int, nWidth);
        QFETCH(QString, notice);
        QFETCH(std::vector<float>, rows);
        QFETCH(int, nWidthAfter);
        CVoltDoc doc;
        TwoRanges(doc);
        std::string seen;
        ShowVoltages(doc, [&](QtUiDialog* d, CVoltColorDlg& dlg) {
            Add(d, [&](QtUiDialog* prop) {
                FillRange(prop, upper.constData(), lower.constData(), nWidth, 0x123456, [&] {
                    if (!notice.isEmpty())
                        AnswerBox(nullptr, Qt::Key_Return, &seen);
                });
            });
            QCOMPARE(RowUppers(dlg), rows);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(QString::fromStdString(seen), notice);
        if (nWidthAfter)
            QCOMPARE(doc.GetVoltageWidth(200), nWidthAfter);
    }

    // Esc leaves the range dialog without a change, then the colour dialog.
    void escapeLeavesBothDialogs() {
        CVoltDoc doc;
        TwoRanges(doc);
        const int nResult = ShowVoltages(doc, [](QtUiDialog* d, CVoltColorDlg& dlg) {
            Add(d, [](QtUiDialog* prop) {
                TypeInto(Control<QLineEdit>(prop, IDC_UPPER), "300");
                QTest::keyClick(Control(prop, IDC_UPPER), Qt::Key_Escape);
            });
            QCOMPARE(RowUppers(dlg), (std::vector<float>{500, 110}));
            QVERIFY(!Control(d, IDC_SAVE)->isEnabled());
            QTest::keyClick(Control(d, IDC_VOLTAGE_LIST), Qt::Key_Escape);
        });
        QCOMPARE(nResult, 0);
        QVERIFY(!doc.IsModified());
        QCOMPARE(doc.m_voltages.GetSize(), 2);
    }

    // The list's client area on screen is the one the framework reports, and the colour
    // header ends over the rows, short of the scroll bar once rows overflow.
    void headerFollowsTheScrollBar_data() {
        QTest::addColumn<int>("nRanges");
        QTest::addColumn<bool>("bScrolls");
        QTest::newRow("rows that fit") << 3 << false;
        QTest::newRow("rows that overflow") << 30 << true;
    }
    void headerFollowsTheScrollBar() {
        QFETCH(int, nRanges);
        QFETCH(bool, bScrolls);
        CVoltDoc doc;
        for (int i = 0; i < nRanges; ++i)
            AddRange(doc, float(1000 - 10 * i), float(995 - 10 * i), 1, RGB(BYTE(8 * i), 0, 0));
        ShowVoltages(doc, [&](QtUiDialog* d, CVoltColorDlg& dlg) {
            auto* pList = Control<QtUiListBox>(d, IDC_VOLTAGE_LIST);
            QVERIFY(pList);
            QCOMPARE(pList->verticalScrollBar()->isVisible(), bScrolls);
            CRect rcClient;
            dlg.m_lbVoltages.GetClientRect(&rcClient);
            QCOMPARE(pList->viewport()->width(), int(rcClient.Width()));
            QCOMPARE(pList->viewport()->height(), int(rcClient.Height()));
            const QRect header = Control(d, IDC_HEADER_COLOR)->geometry();
            const int nRowsEnd = pList->x() + pList->viewport()->geometry().right() + 1;
            QCOMPARE(header.right() + 1, bScrolls ? nRowsEnd + 1 : pList->geometry().right() + 1);
            // The scroll bar moves the rows: the top row follows it.
            if (bScrolls) {
                QTest::keyClick(pList, Qt::Key_End);
                QCOMPARE(dlg.m_lbVoltages.GetCurSel(), nRanges - 1);
                QCOMPARE(pList->verticalScrollBar()->value(), dlg.m_lbVoltages.GetTopIndex());
                QVERIFY(dlg.m_lbVoltages.GetTopIndex() > 0);
                pList->verticalScrollBar()->setValue(0);
                QCOMPARE(dlg.m_lbVoltages.GetTopIndex(), 0);
            }
            QTest::keyClick(d, Qt::Key_Escape);
        });
    }

    // Tab and Shift+Tab walk the tab stops in template order, past disabled ones.
    void tabOrder_data() {
        QTest::addColumn<uint>("nIDTemplate");
        QTest::addColumn<std::vector<int>>("order");
        QTest::newRow("range dialog")
            << uint(IDD_VOLTPROP)
            << std::vector<int>{IDC_UPPER, IDC_WIDTH, IDOK, IDCANCEL, IDC_LOWER, IDC_UPPER};
        QTest::newRow("colour dialog, Save disabled")
            << uint(IDD_VOLTCOLOR)
            << std::vector<int>{IDC_VOLTAGE_LIST, IDC_WARNING, IDC_ADD,         IDC_EDIT,
                                IDC_DELETE,       IDOK,        IDC_VOLTAGE_LIST};
    }
    void tabOrder() {
        QFETCH(uint, nIDTemplate);
        QFETCH(std::vector<int>, order);
        auto walk = [order](QtUiDialog* d) {
            QTRY_VERIFY(QApplication::focusWidget());
            for (size_t i = 0; i + 1 < order.size(); ++i) {
                QCOMPARE(FocusedId(d), order[i]);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QCOMPARE(FocusedId(d), order.back());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(FocusedId(d), order[order.size() - 2]);
            QTest::keyClick(d, Qt::Key_Escape);
        };
        CVoltDoc doc;
        TwoRanges(doc);
        if (nIDTemplate == IDD_VOLTPROP) {
            ShowVoltages(doc, [&](QtUiDialog* d, CVoltColorDlg&) {
                Add(d, walk);
                QTest::keyClick(d, Qt::Key_Escape);
            });
        } else {
            ShowVoltages(doc, [&](QtUiDialog* d, CVoltColorDlg&) { walk(d); });
        }
    }

    // The list's keys: arrows, Home and End move the selection, Delete deletes the row, a
    // double click edits it.
    void listKeys() {
        CVoltDoc doc;
        TwoRanges(doc);
        AddRange(doc, 10, 6, 1);
        ShowVoltages(doc, [](QtUiDialog* d, CVoltColorDlg& dlg) {
            auto* pList = Control<QtUiListBox>(d, IDC_VOLTAGE_LIST);
            QVERIFY(pList);
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), 0);
            QTest::keyClick(pList, Qt::Key_Down);
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), 1);
            QTest::keyClick(pList, Qt::Key_End);
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), 2);
            QTest::keyClick(pList, Qt::Key_Up);
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), 1);
            QTest::keyClick(pList, Qt::Key_Delete);
            QCOMPARE(RowUppers(dlg), (std::vector<float>{500, 10}));
            QVERIFY(Control(d, IDC_SAVE)->isEnabled());
            QTest::keyClick(pList, Qt::Key_Home);
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), 0);
            // A click selects the row under the mouse; a double click edits it.
            const int nRowHeight = dlg.m_lbVoltages.GetItemHeight(0);
            const QPoint second(20, nRowHeight + nRowHeight / 2);
            QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, second);
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), 1);
            OnNextModal([](QWidget* w) {
                QtUiDialog* prop = AsDialog(w, IDD_VOLTPROP);
                QVERIFY(prop);
                QCOMPARE(prop->windowTitle(), U("电压颜色(编辑)"));
                QCOMPARE(Control<QLineEdit>(prop, IDC_UPPER)->text(), QStringLiteral("10"));
                QTest::keyClick(prop, Qt::Key_Escape);
            });
            QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, second);
            Click(Control(d, IDOK));
        });
        QCOMPARE(doc.m_voltages.GetSize(), 2);
    }

    // The wait cursor is Qt's override cursor for as long as it is shown.
    void waitCursor() {
        QVERIFY(!QApplication::overrideCursor());
        {
            CWaitCursor wait;
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    // Save in the real dialog writes the document's file, and leaves Save disabled.
    void saveWritesTheFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray path = dir.filePath(QStringLiteral("table.Fig")).toLocal8Bit();
        CVoltDoc doc;
        TwoRanges(doc);
        doc.SetPathName(path.constData(), FALSE);
        ShowVoltages(doc, [](QtUiDialog* d, CVoltColorDlg&) {
            QTest::keyClick(Control(d, IDC_VOLTAGE_LIST), Qt::Key_Delete);
            QVERIFY(Control(d, IDC_SAVE)->isEnabled());
            Click(Control(d, IDC_SAVE));
            QVERIFY(!Control(d, IDC_SAVE)->isEnabled());
            QTest::keyClick(d, Qt::Key_Escape);
        });
        CVoltDoc saved;
        QVERIFY(saved.OnOpenDocument(path.constData()));
        QCOMPARE(saved.m_voltages.GetSize(), 1);
        QCOMPARE(saved.GetVoltageWidth(100), 2);
    }

    // Every control sits where the template puts it, through the template font's base units;
    // a drop-down list's window is its closed field, as tall as the style makes one.
    void controlsSitWhereTheTemplatePutsThem_data() {
        QTest::addColumn<uint>("nIDTemplate");
        QTest::newRow("colour dialog") << uint(IDD_VOLTCOLOR);
        QTest::newRow("range dialog") << uint(IDD_VOLTPROP);
    }
    void controlsSitWhereTheTemplatePutsThem() {
        QFETCH(uint, nIDTemplate);
        const pelmora::DialogTemplate* pTemplate = pelmora::AfxFindDialogTemplate(nIDTemplate);
        QVERIFY(pTemplate);
        auto& ui = pelmora::AfxGetUiBackend();
        const CSize units = ui.DialogBaseUnits(*pTemplate);
        QVERIFY(units.cx > 0 && units.cy > 0);
        qInfo("base units %dx%d, list rows %d, closed drop-down %d pixels (fixed: %dx%d, %d, %d)",
              int(units.cx), int(units.cy), ui.ListItemHeight(*pTemplate),
              ui.ComboHeight(*pTemplate), pelmora::kDialogBaseUnitX, pelmora::kDialogBaseUnitY,
              pelmora::kListItemHeight, pelmora::kComboHeight);
        auto check = [pTemplate, units, &ui](QtUiDialog* d) {
            RECT rcDialog = {0, 0, pTemplate->cx, pTemplate->cy};
            pelmora::AfxMapDialogRect(rcDialog, units);
            QCOMPARE(d->size(), QSize(rcDialog.right, rcDialog.bottom));
            const auto children = pelmora::AfxChildWindows(d->Dialog().m_hWnd);
            QCOMPARE(children.size(), pTemplate->items.size());
            for (size_t i = 0; i < children.size(); ++i) {
                const pelmora::DialogItem& item = pTemplate->items[i];
                RECT rc = {item.x, item.y, item.x + item.cx, item.y + item.cy};
                pelmora::AfxMapDialogRect(rc, units);
                QRect expected(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
                if (pelmora::AfxWindowKind(item.strClass) == pelmora::WndKind::ComboBox)
                    expected.setHeight(ui.ComboHeight(*pTemplate));
                if (item.nID == IDC_HEADER_COLOR)
                    continue; // follows the list's rows
                QWidget* w = d->WidgetOf(children[i]);
                QCOMPARE(w->geometry(), expected);
                // The framework's screen rectangle is the widget's on the screen.
                CRect rcScreen;
                CWnd::FromHandle(children[i])->GetWindowRect(&rcScreen);
                QCOMPARE(QRect(int(rcScreen.left), int(rcScreen.top), int(rcScreen.Width()),
                               int(rcScreen.Height())),
                         QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
            }
            QTest::keyClick(d, Qt::Key_Escape);
        };
        CVoltDoc doc;
        TwoRanges(doc);
        if (nIDTemplate == IDD_VOLTPROP) {
            ShowVoltages(doc, [&](QtUiDialog* d, CVoltColorDlg&) {
                Add(d, check);
                QTest::keyClick(d, Qt::Key_Escape);
            });
        } else {
            ShowVoltages(doc, [&](QtUiDialog* d, CVoltColorDlg&) { check(d); });
        }
    }

    // Every box button speaks the dialogs' language, with its mnemonic; boxes and dialogs are
    // never minimised or maximised.
    void boxesAndDialogsSpeakChineseAndCannotBeMinimised() {
        OnNextModal([](QWidget* w) {
            auto* pBox = qobject_cast<QMessageBox*>(w);
            QVERIFY(pBox);
            QStringList texts;
            for (QAbstractButton* b : pBox->buttons())
                texts << b->text();
            texts.sort();
            QStringList expected{U("是(&Y)"), U("否(&N)"), U("取消")};
            expected.sort();
            QCOMPARE(texts, expected);
            QVERIFY(!(w->windowFlags() &
                      (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QVERIFY(w->windowFlags() & Qt::CustomizeWindowHint);
            QTest::keyClick(pBox, Qt::Key_N);
        });
        QCOMPARE(AfxMessageBox(IDP_VOLT_OVERLAP, MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
        CVoltDoc doc;
        ShowVoltages(doc, [](QtUiDialog* d, CVoltColorDlg&) {
            QVERIFY(!(d->windowFlags() &
                      (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
            // A window manager that minimises it anyway gets it straight back.
            d->setWindowState(Qt::WindowMinimized);
            QTRY_VERIFY(!(d->windowState() & Qt::WindowMinimized));
            QTest::keyClick(d, Qt::Key_Escape);
        });
    }

    // The colour buttons tell themselves apart by tooltip; the chooser's title is the button's
    // text without its mnemonic, and, with Qt's translation installed, the chooser is Chinese.
    void colourButtonsAreNamed() {
        CVoltDoc doc;
        ShowVoltages(doc, [](QtUiDialog* d, CVoltColorDlg&) {
            QCOMPARE(Control(d, IDC_DCCOLOR)->toolTip(), U("直流"));
            QCOMPARE(Control(d, IDC_DEFCOLOR)->toolTip(), U("默认"));
            OnNextModal([](QWidget* w) {
                auto* pChooser = qobject_cast<QColorDialog*>(w);
                QVERIFY(pChooser);
                QCOMPARE(pChooser->windowTitle(), U("直流"));
                if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                  QStringLiteral("/qtbase_zh_CN.qm"))) {
                    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
                    QCOMPARE(cancel, U("取消"));
                }
                QTest::keyClick(pChooser, Qt::Key_Escape);
            });
            Click(Control(d, IDC_DCCOLOR));
            QTest::keyClick(d, Qt::Key_Escape);
        });
    }

    // A label's mnemonic focuses its control: the one after it, or, for a label that comes
    // last (下限), the one before it.
    void labelMnemonicsFocusTheirControls_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("nID");
        QTest::newRow("上限(&U)") << int(Qt::Key_U) << IDC_UPPER;
        QTest::newRow("宽度(&W)") << int(Qt::Key_W) << IDC_WIDTH;
        QTest::newRow("下限(&D), after its edit") << int(Qt::Key_D) << IDC_LOWER;
    }
    void labelMnemonicsFocusTheirControls() {
        QFETCH(int, key);
        QFETCH(int, nID);
        CVoltDoc doc;
        ShowVoltages(doc, [&](QtUiDialog* d, CVoltColorDlg&) {
            Add(d, [&](QtUiDialog* prop) {
                QTRY_COMPARE(FocusedId(prop), IDC_UPPER);
                if (nID == IDC_UPPER) // start elsewhere
                    Control(prop, IDC_LOWER)->setFocus();
                QTest::keyClick(prop, Qt::Key(key), Qt::AltModifier);
                QCOMPARE(FocusedId(prop), nID);
                QTest::keyClick(prop, Qt::Key_Escape);
            });
            QTest::keyClick(d, Qt::Key_Escape);
        });
    }

    // A host's dialog: a label whose text starts with its mnemonic has its buddy, the focus
    // set in OnInitDialog is kept and selects the edit's text, and typing sends EN_CHANGE for
    // each change.
    void hostDialogKeepsItsFocusAndHearsTyping() {
        CHostDialog dlg;
        OnNextModal([&dlg](QWidget* w) {
            QtUiDialog* d = AsDialog(w, kHostDialog);
            QVERIFY(d);
            QTRY_COMPARE(FocusedId(d), kOther);
            // The edit that takes the first focus has its text selected: typing replaces it.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("35"));
            QCOMPARE(Control<QLineEdit>(d, kOther)->text(), QStringLiteral("35"));
            QTest::keyClick(d, Qt::Key_N, Qt::AltModifier);
            QCOMPARE(FocusedId(d), kName);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("35"));
            QCOMPARE(dlg.m_nNameChanges, 2);
            CString s;
            dlg.GetDlgItemText(kName, s);
            // Reached by its mnemonic, as by Tab, the edit's text is selected and replaced.
            QCOMPARE(QString::fromStdString(pelmora::AfxToUtf8(s)), QStringLiteral("35"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(int(dlg.DoModal()), IDCANCEL);
    }

    // The first focus on an edit selects its text: typing 35 over 10 gives 35.
    void firstFocusSelectsTheEditsText() {
        CVoltDoc doc;
        AddRange(doc, 10, 6, 1);
        ShowVoltages(doc, [](QtUiDialog* d, CVoltColorDlg&) {
            OnNextModal([](QWidget* w) {
                QtUiDialog* prop = AsDialog(w, IDD_VOLTPROP);
                QVERIFY(prop);
                QTRY_COMPARE(FocusedId(prop), IDC_UPPER);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("35"));
                QCOMPARE(Control<QLineEdit>(prop, IDC_UPPER)->text(), QStringLiteral("35"));
                QTest::keyClick(prop, Qt::Key_Escape);
            });
            Click(Control(d, IDC_EDIT));
            QTest::keyClick(d, Qt::Key_Escape);
        });
    }

    // With more rows than show: the scroll range ends where the last row is at the bottom, and
    // PageDown and PageUp move by a page less one row.
    void pagesAndScrollRange() {
        CVoltDoc doc;
        for (int i = 0; i < 40; ++i)
            AddRange(doc, float(1000 - 10 * i), float(995 - 10 * i), 1);
        ShowVoltages(doc, [](QtUiDialog* d, CVoltColorDlg& dlg) {
            auto* pList = Control<QtUiListBox>(d, IDC_VOLTAGE_LIST);
            QVERIFY(pList);
            const int nShown = pList->viewport()->height() / dlg.m_lbVoltages.GetItemHeight(0);
            QVERIFY(nShown > 2 && nShown < 40);
            QCOMPARE(pList->verticalScrollBar()->maximum(), 40 - nShown);
            QCOMPARE(pList->verticalScrollBar()->pageStep(), nShown);
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), 0);
            QTest::keyClick(pList, Qt::Key_PageDown);
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), nShown - 1);
            QTest::keyClick(pList, Qt::Key_PageDown);
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), 2 * (nShown - 1));
            QTest::keyClick(pList, Qt::Key_PageUp);
            QCOMPARE(dlg.m_lbVoltages.GetCurSel(), nShown - 1);
            QTest::keyClick(d, Qt::Key_Escape);
        });
    }
};

QTEST_MAIN(QtUiBackendTest)
#include "QtUiBackendTest.moc"
