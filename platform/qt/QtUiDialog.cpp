/*
 * Mirrors a framework dialog in a modal QDialog, with one widget for each child window, and keeps
 * the two in step in both directions. The framework's state is the master: its observer calls lead
 * to Sync, which copies geometry, style bits and text into the widget. What the user does travels
 * the other way through Deliver, which runs the framework's code, reports its exceptions and quits
 * the event loop once the dialog has ended. Signal blocking, the syncing flag and comparisons of
 * old and new values keep a change from echoing back to its source. The widgets must exist before
 * Run, which shows them and blocks until the end.
 */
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

// For a child window the rectangle goes to setGeometry unchanged, so it is relative to the
// dialog's client area.
QRect Geometry(const WndState& st) {
    return QRect(st.rcWindow.left, st.rcWindow.top, st.rcWindow.Width(), st.rcWindow.Height());
}

// The horizontal alignment is a value in the low two bits, not a set of flags, so it is masked out
// and compared; values other than centre and right give left.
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

// The button type is a number within BS_TYPEMASK. Testing the bits of BS_OWNERDRAW alone would
// also need care with other types that share them, so the masked value is compared whole.
bool IsOwnerDrawnButton(const WndState& st) {
    return st.kind == WndKind::Button && (st.dwStyle & BS_TYPEMASK) == BS_OWNERDRAW;
}

// Automatic and plain check boxes get the same widget, since the mark shown is read from the
// framework's state for both.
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

// The dialog's window must already exist, as its state is read at once. The order matters: all
// widgets are made, then linked, then filled from the state, and only then are focus changes
// followed and the observer set, so neither direction of updates runs on a half-built dialog.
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
    // Every widget is made before any label is linked, because BuddyOf looks ahead in the list and
    // reads the focus policies set by MakeWidget.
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
        // Controls without a tab stop have click focus only and are left out of the chain: for A,
        // B, C where B is no tab stop, the order set is A then C.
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

// The window may already be gone or have another observer; only this dialog's own registration is
// taken back.
QtUiDialog::~QtUiDialog() {
    if (AfxIsWindow(m_dlg.m_hWnd) && AfxWndState(m_dlg.m_hWnd)->pObserver == this)
        AfxSetWndObserver(m_dlg.m_hWnd, nullptr);
}

// For label, edit, label the first label takes the edit after it, and the second, with nothing
// after it, goes back to the same edit. Group boxes are passed over by their policy, and null
// means no control can take the focus.
QWidget* QtUiDialog::BuddyOf(const std::vector<HWND>& children, size_t nLabel) const {
    auto focusable = [&](size_t j) {
        return AfxWndState(children[j])->kind != WndKind::Static &&
               m_widgets.at(children[j])->focusPolicy() != Qt::NoFocus;
    };
    for (size_t j = nLabel + 1; j < children.size(); ++j)
        if (focusable(j))
            return m_widgets.at(children[j]);
    // The index is unsigned, so it is tested before it is lowered; the loop starts at the label's
    // predecessor and stops after 0.
    for (size_t j = nLabel; j-- > 0;)
        if (focusable(j))
            return m_widgets.at(children[j]);
    return nullptr;
}

// The adapters: for each kind of control, the widget that shows it and how the widget takes
// the control's text and state. Geometry, enabling and visibility are common to all (Sync).

QtUiDialog::Adapter QtUiDialog::MakeStatic(HWND, const WndState& st) {
    if (st.dwStyle & SS_ETCHEDHORZ) {
        auto* f = new QFrame(this);
        f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        // No sync function: a line has no text to take over, and Sync skips an empty function.
        return {f, nullptr};
    }
    auto* l = new QLabel(this);
    // Plain text keeps Qt from reading a caption that looks like markup as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(StaticAlignment(st.dwStyle));
    if (st.dwStyle & SS_SUNKEN) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setLineWidth(1);
    }
    return {l, [l](const WndState&, const QString& text) { l->setText(text); }};
}

QtUiDialog::Adapter QtUiDialog::MakeButton(HWND h, const WndState& st) {
    if ((st.dwStyle & BS_TYPEMASK) == BS_GROUPBOX) {
        auto* g = new QGroupBox(this);
        // A group box is a sibling of the controls it surrounds, not their parent, so where it
        // lies above them it has to let the mouse through.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        return {g, [g](const WndState&, const QString& text) { g->setTitle(text); }};
    }
    if (IsOwnerDrawnButton(st)) {
        auto* b = new QtUiOwnerButton(*this, h, this);
        return {b, [b](const WndState&, const QString& text) {
                    b->setText(text);
                    // The face need not show the text (a colour picker shows a swatch): the
                    // tooltip tells the buttons apart.
                    b->setToolTip(AfxQtWithoutMnemonic(text));
                    b->update();
                }};
    }
    if (IsCheckBox(st)) {
        auto* c = new QCheckBox(this);
        // Qt has already flipped its own mark when this signal comes. The Sync afterwards puts
        // back the framework's value, so if the dialog's code leaves the box unchecked, the widget
        // shows it unchecked too.
        connect(c, &QCheckBox::clicked, this, [this, h] {
            Deliver([h] { AfxUserClick(h); });
            Sync(h); // the check mark is the framework's
        });
        return {c, [c](const WndState& s, const QString& text) {
                    c->setText(text);
                    c->setCheckState(s.nCheck == BST_CHECKED         ? Qt::Checked
                                     : s.nCheck == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                     : Qt::Unchecked);
                }};
    }
    auto* b = new QPushButton(this);
    // With auto-default the push button that has the focus answers Enter; otherwise the one the
    // template marks as default does.
    b->setAutoDefault(true);
    b->setDefault((st.dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    connect(b, &QPushButton::clicked, this, [this, h] { Deliver([h] { AfxUserClick(h); }); });
    return {b, [b](const WndState&, const QString& text) { b->setText(text); }};
}

QtUiDialog::Adapter QtUiDialog::MakeEdit(HWND h, const WndState& st) {
    auto* e = new QLineEdit(this);
    e->setAlignment(EditAlignment(st.dwStyle));
    e->setFrame((st.dwStyle & WS_BORDER) || (st.dwExStyle & WS_EX_CLIENTEDGE));
    // textEdited comes only from the user's typing, not from setText, so text written by Sync is
    // not delivered back.
    connect(e, &QLineEdit::textEdited, this,
            [this, h](const QString& text) { Deliver([&] { AfxUserType(h, Keep(text)); }); });
    return {e, [e](const WndState&, const QString& text) {
                // Typing returns here through the observer with the same text. Setting it again
                // would throw the cursor to the end in the middle of an edit.
                if (e->text() != text)
                    e->setText(text);
            }};
}

QtUiDialog::Adapter QtUiDialog::MakeCombo(HWND h, const WndState&) {
    auto* c = new QComboBox(this);
    // activated is sent for the user's choice only, not when the sync function sets the index.
    connect(c, &QComboBox::activated, this,
            [this, h](int nIndex) { Deliver([&] { AfxUserPick(h, nIndex); }); });
    return {c, [c](const WndState& s, const QString&) {
                QStringList items;
                for (const ListItem& item : s.items)
                    items << Show(item.strText);
                QStringList now;
                for (int i = 0; i < c->count(); ++i)
                    now << c->itemText(i);
                // The items are refilled only when they differ, so a mere change of selection does
                // not empty the list.
                if (now != items) {
                    c->clear();
                    c->addItems(items);
                }
                // Set after the items, because filling an empty combo box makes Qt select the
                // first one; -1 leaves nothing selected.
                c->setCurrentIndex(s.nCurSel);
                // The drop height is turned into whole rows: 100 with items 16 high gives 6, and
                // at least one row is kept.
                if (s.nItemHeight > 0 && s.nDropHeight > 0)
                    c->setMaxVisibleItems(std::max(1, s.nDropHeight / s.nItemHeight));
            }};
}

QtUiDialog::Adapter QtUiDialog::MakeList(HWND h, const WndState&) {
    auto* l = new QtUiListBox(*this, h, this);
    return {l, [l](const WndState&, const QString&) { l->Sync(); }};
}

// Kinds of window without an entry in the table still get a widget, a plain box that shows their
// place and size.
QtUiDialog::Adapter QtUiDialog::MakeOther(HWND, const WndState&) {
    auto* f = new QFrame(this);
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
    return {f, nullptr};
}

QWidget* QtUiDialog::MakeWidget(HWND h) {
    const WndState& st = *AfxWndState(h);
    using Make = Adapter (QtUiDialog::*)(HWND, const WndState&);
    static const std::map<WndKind, Make> kAdapters = {
        {WndKind::Static, &QtUiDialog::MakeStatic}, {WndKind::Button, &QtUiDialog::MakeButton},
        {WndKind::Edit, &QtUiDialog::MakeEdit},     {WndKind::ComboBox, &QtUiDialog::MakeCombo},
        {WndKind::ListBox, &QtUiDialog::MakeList},
    };
    const auto it = kAdapters.find(st.kind);
    Adapter adapter = (this->*(it == kAdapters.end() ? &QtUiDialog::MakeOther : it->second))(h, st);
    QWidget* w = adapter.pWidget;
    // The function is kept by handle beside the widget and holds a raw pointer to it, so both
    // entries must be removed together.
    m_syncs[h] = std::move(adapter.sync);
    // Tab stops take the focus from Tab and clicks, other controls from clicks only; labels,
    // lines and group boxes never.
    const bool bNeverFocused =
        st.kind == WndKind::Static ||
        (st.kind == WndKind::Button && (st.dwStyle & BS_TYPEMASK) == BS_GROUPBOX);
    const bool bTabStop = (st.dwStyle & WS_TABSTOP) != 0;
    w->setFocusPolicy(bNeverFocused ? Qt::NoFocus : bTabStop ? Qt::StrongFocus : Qt::ClickFocus);
    w->setFont(m_font);
    return w;
}

// For the dialog itself only the caption is taken over. A handle without a widget, or whose window
// has gone, is ignored, so callers may sync after code that could have destroyed the control.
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
    // Disabling or hiding the focused widget makes Qt move the focus by itself; the flag keeps
    // FollowQtFocus from reporting that as the user's doing.
    m_bSyncing = true;
    QSignalBlocker block(w);
    if (w->geometry() != Geometry(st))
        w->setGeometry(Geometry(st));
    w->setEnabled(!(st.dwStyle & WS_DISABLED));
    w->setVisible((st.dwStyle & WS_VISIBLE) != 0);
    if (const auto& sync = m_syncs[h])
        sync(st, Show(st.strText));
    m_bSyncing = false;
}

int QtUiDialog::Run() {
    show();
    raise();
    activateWindow();
    // The observer was not yet set when the framework chose its first focus, so that choice is
    // applied here.
    FocusChanged(AfxGetFocusWindow());
    // An edit that gets the first focus has its text selected, so typing replaces it.
    if (auto* e = dynamic_cast<QLineEdit*>(WidgetOf(AfxGetFocusWindow())))
        e->selectAll();
    // Delivering the focus can already have ended the dialog. A quit before exec has no effect, so
    // entering the loop then would wait for an end that has passed.
    if (!m_dlg.IsEnded())
        m_loop.exec();
    hide();
    return m_dlg.GetModalResult();
}

// Exceptions stop here, as they must not travel through Qt's event handling. Calls can nest, for
// example when an action moves the focus and FollowQtFocus delivers that too. Once the dialog has
// ended, further actions are dropped.
void QtUiDialog::Deliver(const std::function<void()>& action) {
    if (m_dlg.IsEnded())
        return;
    if (CException* e = AfxTryAll(action)) {
        // The message is fetched before Delete, after which the exception may no longer be
        // touched.
        CString s = e->GetErrorMessage();
        e->Delete();
        AfxMessageBox(s, MB_OK | MB_ICONERROR);
    }
    if (m_bNamesDocument)
        setWindowModified(QtUiDocumentModified());
    // Ending the dialog only marks it as ended; the loop is left here, after the action has
    // returned and any error has been shown.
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

// The focus can be on an inner part of a control, so the search climbs the parents until it meets
// a widget with a handle. The dialog itself and anything outside it give null.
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

// The rectangle is not used and the whole widget is repainted. A list draws on its viewport, which
// an update of the scroll area itself would not repaint.
void QtUiDialog::WindowInvalidated(HWND hWnd, const RECT&, BOOL) {
    if (QWidget* w = WidgetOf(hWnd)) {
        if (auto* l = dynamic_cast<QtUiListBox*>(w))
            l->viewport()->update();
        else
            w->update();
    }
}

// Only a repaint is requested, as for an invalidation; Qt paints when it next handles events, not
// before this returns.
void QtUiDialog::WindowUpdate(HWND hWnd) {
    WindowInvalidated(hWnd, RECT{}, FALSE);
}

void QtUiDialog::WindowDestroyed(HWND hWnd) {
    if (hWnd == m_dlg.m_hWnd) {
        AfxSetWndObserver(hWnd, nullptr);
        // The widgets remain children of this QDialog and are deleted with it; clearing the maps
        // makes later calls for their handles find nothing.
        for (auto& [h, w] : m_widgets)
            w->hide();
        m_widgets.clear();
        m_syncs.clear();
        return;
    }
    auto it = m_widgets.find(hWnd);
    if (it != m_widgets.end()) {
        it->second->hide();
        // The window may be destroyed from within this widget's own signal, so deletion waits for
        // the event loop and the widget is hidden meanwhile.
        it->second->deleteLater();
        m_widgets.erase(it);
        m_syncs.erase(hWnd);
    }
}

// setFocus comes back through FollowQtFocus, which finds the framework's focus already on this
// window and stops there.
void QtUiDialog::FocusChanged(HWND hWnd) {
    QWidget* w = WidgetOf(hWnd);
    if (w && w != this && !w->hasFocus())
        w->setFocus(Qt::OtherFocusReason);
}

// No widget means the application lost the focus, and another window can be a message box or an
// open drop-down list; neither changes the focus inside the dialog.
void QtUiDialog::FollowQtFocus(QWidget* pNow) {
    if (m_bSyncing || !pNow || pNow->window() != this)
        return;
    HWND h = WindowOf(pNow);
    if (h && AfxGetFocusWindow() != h)
        Deliver([h] { AfxSetFocusWindow(h); });
}

// QDialog calls this for Esc. The base version is not called, so the dialog stays open unless the
// framework's cancel handling ends it.
void QtUiDialog::reject() {
    Deliver([this] { AfxUserCancel(m_dlg.m_hWnd); });
}

// Keeps the framework's rectangle on the place where Qt shows the client area: an origin of (100,
// 80) and a client now at (130, 90) shift it by (30, 10), with its size unchanged.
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
    // The restore waits until the current state change has been handled; with this as its context,
    // the timer is dropped if the dialog goes first.
    if (pEvent->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            activateWindow();
        });
}

// The event is refused so that Qt does not close the window itself; the framework decides, and Run
// hides the dialog once its loop has ended.
void QtUiDialog::closeEvent(QCloseEvent* pEvent) {
    pEvent->ignore();
    Deliver([this] { AfxUserClose(m_dlg.m_hWnd); });
}

} // namespace pelmora
