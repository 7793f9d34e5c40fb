#include "platform/qt/QtUiDialog.h"

#include "platform/Dialog.h"
#include "platform/Exception.h"
#include "platform/UiBackend.h"
#include "platform/UserInput.h"
#include "platform/qt/QtUiBackend.h"
#include "platform/qt/QtUiControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <vector>

namespace pelmora {
namespace {

QString Show(const CString& s) {
    return QString::fromStdString(AfxToUtf8(s));
}

CString Keep(const QString& s) {
    return AfxUtf8(s.toUtf8().constData());
}

QRect Geometry(const WndState& st) {
    return QRect(st.rcWindow.left, st.rcWindow.top, st.rcWindow.Width(), st.rcWindow.Height());
}

Qt::Alignment StaticAlignment(DWORD dwStyle) {
    Qt::Alignment a = (dwStyle & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    switch (dwStyle & 0x3) {
    case SS_CENTER:
        return a | Qt::AlignHCenter;
    case SS_RIGHT:
        return a | Qt::AlignRight;
    default:
        return a | Qt::AlignLeft;
    }
}

Qt::Alignment EditAlignment(DWORD dwStyle) {
    switch (dwStyle & 0x3) {
    case ES_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ES_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

bool IsOwnerDrawnButton(const WndState& st) {
    return st.kind == WndKind::Button && (st.dwStyle & BS_TYPEMASK) == BS_OWNERDRAW;
}

bool IsCheckBox(const WndState& st) {
    switch (st.dwStyle & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return true;
    default:
        return false;
    }
}

} // namespace

QtUiDialog::QtUiDialog(CDialog& dlg, const QFont& font, QWidget* pParent)
    : QDialog(pParent), m_dlg(dlg), m_font(font) {
    const WndState& st = *AfxWndState(dlg.m_hWnd);
    setFont(font);
    // Only a dialog of its own carries the edited file's name; one over another dialog does not.
    m_bNamesDocument = !dynamic_cast<QtUiDialog*>(pParent);
    ShowCaption(st);
    setModal(true);
    setSizeGripEnabled(false);
    // The client area has the size that the framework gave the dialog's window.
    const CSize sz = AfxClientSize(st);
    setFixedSize(sz.cx, sz.cy);
    // A modal frame has a caption and, with the system menu, a close box; it is never
    // minimised (which would hide it while it holds the application) nor maximised.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (st.dwStyle & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);

    // Template order is creation order, tab order and z-order (the first lowest).
    std::vector<HWND> children = AfxChildWindows(dlg.m_hWnd);
    for (HWND h : children)
        m_widgets[h] = MakeWidget(h);
    QWidget* pPrev = nullptr;
    for (size_t i = 0; i < children.size(); ++i) {
        QWidget* w = m_widgets[children[i]];
        const WndState& c = *AfxWndState(children[i]);
        // A label's mnemonic moves the focus to the control that follows it; a label that no
        // control follows belongs to the one just before it.
        if (auto* pLabel = dynamic_cast<QLabel*>(w); pLabel && c.strText.Find('&') >= 0)
            if (QWidget* pBuddy = BuddyOf(children, i))
                pLabel->setBuddy(pBuddy);
        if (w->focusPolicy() & Qt::TabFocus) {
            if (pPrev)
                QWidget::setTabOrder(pPrev, w);
            pPrev = w;
        }
    }
    for (HWND h : children)
        Sync(h);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* pNow) { FollowQtFocus(pNow); });
    AfxSetWndObserver(dlg.m_hWnd, this);
}

QtUiDialog::~QtUiDialog() {
    if (AfxIsWindow(m_dlg.m_hWnd) && AfxWndState(m_dlg.m_hWnd)->pObserver == this)
        AfxSetWndObserver(m_dlg.m_hWnd, nullptr);
}

QWidget* QtUiDialog::BuddyOf(const std::vector<HWND>& children, size_t nLabel) const {
    auto focusable = [&](size_t j) {
        return AfxWndState(children[j])->kind != WndKind::Static &&
               m_widgets.at(children[j])->focusPolicy() != Qt::NoFocus;
    };
    for (size_t j = nLabel + 1; j < children.size(); ++j)
        if (focusable(j))
            return m_widgets.at(children[j]);
    for (size_t j = nLabel; j-- > 0;)
        if (focusable(j))
            return m_widgets.at(children[j]);
    return nullptr;
}

QWidget* QtUiDialog::MakeWidget(HWND h) {
    const WndState& st = *AfxWndState(h);
    QWidget* w = nullptr;
    const bool bTabStop = (st.dwStyle & WS_TABSTOP) != 0;
    switch (st.kind) {
    case WndKind::Static: {
        if (st.dwStyle & SS_ETCHEDHORZ) {
            auto* f = new QFrame(this);
            f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            w = f;
            break;
        }
        auto* l = new QLabel(this);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(StaticAlignment(st.dwStyle));
        if (st.dwStyle & SS_SUNKEN) {
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l->setLineWidth(1);
        }
        w = l;
        break;
    }
    case WndKind::Button:
        if ((st.dwStyle & BS_TYPEMASK) == BS_GROUPBOX) {
            w = new QGroupBox(this);
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else if (IsOwnerDrawnButton(st)) {
            w = new QtUiOwnerButton(*this, h, this);
        } else if (IsCheckBox(st)) {
            auto* c = new QCheckBox(this);
            connect(c, &QCheckBox::clicked, this, [this, h] {
                Deliver([h] { AfxUserClick(h); });
                Sync(h); // the check mark is the framework's
            });
            w = c;
        } else {
            auto* b = new QPushButton(this);
            b->setAutoDefault(true);
            b->setDefault((st.dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            connect(b, &QPushButton::clicked, this,
                    [this, h] { Deliver([h] { AfxUserClick(h); }); });
            w = b;
        }
        break;
    case WndKind::Edit: {
        auto* e = new QLineEdit(this);
        e->setAlignment(EditAlignment(st.dwStyle));
        e->setFrame((st.dwStyle & WS_BORDER) || (st.dwExStyle & WS_EX_CLIENTEDGE));
        connect(e, &QLineEdit::textEdited, this,
                [this, h](const QString& text) { Deliver([&] { AfxUserType(h, Keep(text)); }); });
        w = e;
        break;
    }
    case WndKind::ComboBox: {
        auto* c = new QComboBox(this);
        connect(c, &QComboBox::activated, this,
                [this, h](int nIndex) { Deliver([&] { AfxUserPick(h, nIndex); }); });
        w = c;
        break;
    }
    case WndKind::ListBox:
        w = new QtUiListBox(*this, h, this);
        break;
    default: {
        auto* f = new QFrame(this);
        f->setFrameStyle(QFrame::Box | QFrame::Plain);
        w = f;
        break;
    }
    }
    // Tab stops take the focus from Tab and clicks, other controls from clicks only; labels,
    // lines and group boxes never.
    const bool bNeverFocused =
        st.kind == WndKind::Static ||
        (st.kind == WndKind::Button && (st.dwStyle & BS_TYPEMASK) == BS_GROUPBOX);
    w->setFocusPolicy(bNeverFocused ? Qt::NoFocus : bTabStop ? Qt::StrongFocus : Qt::ClickFocus);
    w->setFont(m_font);
    return w;
}

void QtUiDialog::Sync(HWND h) {
    if (h == m_dlg.m_hWnd) {
        ShowCaption(*AfxWndState(h));
        return;
    }
    auto it = m_widgets.find(h);
    if (it == m_widgets.end() || !AfxIsWindow(h))
        return;
    QWidget* w = it->second;
    const WndState& st = *AfxWndState(h);
    m_bSyncing = true;
    QSignalBlocker block(w);
    if (w->geometry() != Geometry(st))
        w->setGeometry(Geometry(st));
    w->setEnabled(!(st.dwStyle & WS_DISABLED));
    w->setVisible((st.dwStyle & WS_VISIBLE) != 0);
    const QString text = Show(st.strText);
    if (auto* l = dynamic_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* g = dynamic_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    } else if (auto* c = dynamic_cast<QCheckBox*>(w)) {
        c->setText(text);
        c->setCheckState(st.nCheck == BST_CHECKED         ? Qt::Checked
                         : st.nCheck == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
    } else if (auto* b = dynamic_cast<QAbstractButton*>(w)) {
        b->setText(text);
        // An owner-drawn face need not show its text (a colour picker shows a swatch): the
        // tooltip tells the buttons apart.
        if (dynamic_cast<QtUiOwnerButton*>(b))
            b->setToolTip(AfxQtWithoutMnemonic(text));
        b->update();
    } else if (auto* e = dynamic_cast<QLineEdit*>(w)) {
        if (e->text() != text)
            e->setText(text);
    } else if (auto* c = dynamic_cast<QComboBox*>(w)) {
        QStringList items;
        for (const ListItem& item : st.items)
            items << Show(item.strText);
        QStringList now;
        for (int i = 0; i < c->count(); ++i)
            now << c->itemText(i);
        if (now != items) {
            c->clear();
            c->addItems(items);
        }
        c->setCurrentIndex(st.nCurSel);
        if (st.nItemHeight > 0 && st.nDropHeight > 0)
            c->setMaxVisibleItems(std::max(1, st.nDropHeight / st.nItemHeight));
    } else if (auto* l = dynamic_cast<QtUiListBox*>(w)) {
        l->Sync();
    }
    m_bSyncing = false;
}

int QtUiDialog::Run() {
    show();
    raise();
    activateWindow();
    FocusChanged(AfxGetFocusWindow());
    // An edit that gets the first focus has its text selected, so typing replaces it.
    if (auto* e = dynamic_cast<QLineEdit*>(WidgetOf(AfxGetFocusWindow())))
        e->selectAll();
    if (!m_dlg.IsEnded())
        m_loop.exec();
    hide();
    return m_dlg.GetModalResult();
}

void QtUiDialog::Deliver(const std::function<void()>& action) {
    if (m_dlg.IsEnded())
        return;
    if (CException* e = AfxTryAll(action)) {
        CString s = e->GetErrorMessage();
        e->Delete();
        AfxMessageBox(s, MB_OK | MB_ICONERROR);
    }
    if (m_bNamesDocument)
        setWindowModified(QtUiDocumentModified());
    if (m_dlg.IsEnded())
        m_loop.quit();
}

void QtUiDialog::ShowCaption(const WndState& st) {
    const QString caption = Show(st.strText);
    setWindowTitle(m_bNamesDocument ? QtUiDocumentTitle(caption) : caption);
    if (m_bNamesDocument)
        setWindowModified(QtUiDocumentModified());
}

QWidget* QtUiDialog::WidgetOf(HWND hWnd) const {
    if (hWnd == m_dlg.m_hWnd)
        return const_cast<QtUiDialog*>(this);
    auto it = m_widgets.find(hWnd);
    return it == m_widgets.end() ? nullptr : it->second;
}

HWND QtUiDialog::WindowOf(const QWidget* pWidget) const {
    for (; pWidget && pWidget != this; pWidget = pWidget->parentWidget())
        for (const auto& [h, w] : m_widgets)
            if (w == pWidget)
                return h;
    return nullptr;
}

void QtUiDialog::WindowChanged(HWND hWnd) {
    Sync(hWnd);
}

void QtUiDialog::WindowInvalidated(HWND hWnd, const RECT&, BOOL) {
    if (QWidget* w = WidgetOf(hWnd)) {
        if (auto* l = dynamic_cast<QtUiListBox*>(w))
            l->viewport()->update();
        else
            w->update();
    }
}

void QtUiDialog::WindowUpdate(HWND hWnd) {
    WindowInvalidated(hWnd, RECT{}, FALSE);
}

void QtUiDialog::WindowDestroyed(HWND hWnd) {
    if (hWnd == m_dlg.m_hWnd) {
        AfxSetWndObserver(hWnd, nullptr);
        for (auto& [h, w] : m_widgets)
            w->hide();
        m_widgets.clear();
        return;
    }
    auto it = m_widgets.find(hWnd);
    if (it != m_widgets.end()) {
        it->second->hide();
        it->second->deleteLater();
        m_widgets.erase(it);
    }
}

void QtUiDialog::FocusChanged(HWND hWnd) {
    QWidget* w = WidgetOf(hWnd);
    if (w && w != this && !w->hasFocus())
        w->setFocus(Qt::OtherFocusReason);
}

void QtUiDialog::FollowQtFocus(QWidget* pNow) {
    if (m_bSyncing || !pNow || pNow->window() != this)
        return;
    HWND h = WindowOf(pNow);
    if (h && AfxGetFocusWindow() != h)
        Deliver([h] { AfxSetFocusWindow(h); });
}

void QtUiDialog::reject() {
    Deliver([this] { AfxUserCancel(m_dlg.m_hWnd); });
}

void QtUiDialog::moveEvent(QMoveEvent* pEvent) {
    QDialog::moveEvent(pEvent);
    if (!AfxIsWindow(m_dlg.m_hWnd))
        return;
    WndState& st = *AfxWndState(m_dlg.m_hWnd);
    const QPoint client = mapToGlobal(QPoint(0, 0));
    const CPoint org = AfxClientOrigin(st);
    st.rcWindow.OffsetRect(client.x() - org.x, client.y() - org.y);
}

void QtUiDialog::changeEvent(QEvent* pEvent) {
    QDialog::changeEvent(pEvent);
    if (pEvent->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            activateWindow();
        });
}

void QtUiDialog::closeEvent(QCloseEvent* pEvent) {
    pEvent->ignore();
    Deliver([this] { AfxUserClose(m_dlg.m_hWnd); });
}

} // namespace pelmora
