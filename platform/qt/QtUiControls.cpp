/*
 * Shows framework windows inside a Qt dialog by letting the framework do the drawing and Qt supply
 * only the surface, the mouse and the keyboard. Painting goes one way: a paint event has the
 * framework draw the window into an image, which is then copied to the widget. Input goes the
 * other way: a Qt event becomes a row or a click and is handed to the framework through the
 * dialog's Deliver. The selection, top row and text stay in the window's state, so the widgets
 * hold no copy to keep right. The handle can outlive its window, which is why most entry points
 * test it before reading the state.
 */
#include "platform/qt/QtUiControls.h"

#include "platform/ColorPicker.h"
#include "platform/Dialog.h"
#include "platform/UserInput.h"
#include "platform/WndState.h"
#include "platform/qt/QtPainterTarget.h"
#include "platform/qt/QtUiDialog.h"

#include <QColorDialog>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace pelmora {

void AfxQtPaintOwnerDrawn(QtUiDialog& dlg, HWND hWnd, QPaintDevice* pDevice, const QRect& clip) {
    if (!AfxIsWindow(hWnd))
        return;
    const WndState& st = *AfxWndState(hWnd);
    // The framework paints into an image of the window's size, which the widget then shows:
    // a widget's own painter is redirected into its window's backing store, offset by the
    // widget's place, and the device target takes the visible area from the device alone.
    // At a device pixel ratio above 1 the image has the device's pixels and the painter maps
    // the window's coordinates onto them, so that text and swatches come out sharp rather than
    // pixel-doubled.
    const int nRatio = std::max(1, qRound(pDevice->devicePixelRatioF()));
    // The ratio is a whole number, so a 200 by 100 widget at 1.5 rounds to 2 and gets a 400 by 200
    // image, which Qt scales down when it is drawn.
    QImage image(pDevice->width() * nRatio, pDevice->height() * nRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(nRatio);
    const COLORREF cr = GetSysColor(st.kind == WndKind::ListBox ? COLOR_WINDOW : COLOR_BTNFACE);
    image.fill(QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
    {
        // The inner scope ends this painter, after the context and target that use it, before the
        // image is drawn onto the widget.
        QPainter painter(&image);
        QtPainterTarget target(&painter);
        // QFontInfo gives the resolved pixel height; a QFont whose size was set in points answers
        // -1 for its own pixelSize.
        target.SetFont(dlg.DialogFont().family(), QFontInfo(dlg.DialogFont()).pixelSize());
        CDC dc(&target);
        if (st.kind == WndKind::ListBox)
            AfxPaintListBox(hWnd, dc); // the rows; the window colour stays below the last
        else
            AfxPaintButton(hWnd, dc);
    }
    QPainter painter(pDevice);
    // The framework has drawn the whole window; only the exposed part is copied to the device.
    painter.setClipRect(clip);
    painter.drawImage(0, 0, image);
}

QString AfxQtWithoutMnemonic(const QString& text) {
    QString s;
    for (int i = 0; i < text.size(); ++i) {
        // The Chinese form, a letter in brackets after the words, goes whole.
        if (text[i] == '(' && i + 3 < text.size() && text[i + 1] == '&' && text[i + 3] == ')' &&
            text[i + 2] != '&') {
            // Together with the loop's own step this passes over four characters, the bracket,
            // mark, letter and bracket. "(&&)" is excluded above and comes out as "(&)".
            i += 3;
            continue;
        }
        // A single '&' at the very end marks nothing and is kept.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i; // the mark goes; "&&" leaves one '&'
        }
        s += text[i];
    }
    return s;
}

// QtUiListBox

QtUiListBox::QtUiListBox(QtUiDialog& dlg, HWND hWnd, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_dlg(dlg), m_hWnd(hWnd) {
    const int b = AfxBorderWidth(*AfxWndState(hWnd));
    if (b > 0) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(b);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The painted image covers the whole viewport, so a background fill by Qt would only be drawn
    // over.
    viewport()->setAutoFillBackground(false);
    Sync();
}

void QtUiListBox::Sync() {
    if (!AfxIsWindow(m_hWnd))
        return;
    const WndState& st = *AfxWndState(m_hWnd);
    // Changing the range or the value can call scrollContentsBy, which would send the list's own
    // position back to it as if the user had scrolled. The flag stops that echo.
    m_bSyncing = true;
    setVerticalScrollBarPolicy(AfxHasVScroll(st) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int nRows = AfxVisibleRows(st);
    QScrollBar* pBar = verticalScrollBar();
    // The bar counts rows, not pixels: 10 items with 4 visible give 0 to 6, and at 6 the last row
    // is at the bottom. A list that fits gets the range 0 to 0.
    pBar->setRange(0, std::max(0, int(st.items.size()) - nRows));
    pBar->setPageStep(nRows);
    pBar->setSingleStep(1);
    pBar->setValue(st.nTopIndex);
    m_bSyncing = false;
    viewport()->update();
}

int QtUiListBox::RowAt(QPoint pt) const {
    if (!AfxIsWindow(m_hWnd))
        return -1;
    const WndState& st = *AfxWndState(m_hWnd);
    if (pt.y() < 0 || st.nItemHeight <= 0)
        return -1;
    // With top index 3 and rows 16 high, y = 40 gives 3 + 2 = row 5. A point below the last item
    // gives -1.
    const int nRow = st.nTopIndex + pt.y() / st.nItemHeight;
    return nRow < int(st.items.size()) ? nRow : -1;
}

void QtUiListBox::paintEvent(QPaintEvent* pEvent) {
    AfxQtPaintOwnerDrawn(m_dlg, m_hWnd, viewport(), pEvent->rect());
}

void QtUiListBox::Select(int nRow) {
    m_dlg.Deliver([&] { AfxUserSelectRow(m_hWnd, nRow); });
}

void QtUiListBox::mousePressEvent(QMouseEvent* pEvent) {
    // Focus moves first, and for any button, so the framework learns of the focus change before
    // the selection that a left click makes.
    setFocus(Qt::MouseFocusReason);
    if (pEvent->button() != Qt::LeftButton)
        return;
    const int nRow = RowAt(pEvent->position().toPoint());
    if (nRow >= 0)
        Select(nRow);
}

void QtUiListBox::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    if (pEvent->button() != Qt::LeftButton)
        return;
    const int nRow = RowAt(pEvent->position().toPoint());
    if (nRow < 0)
        return;
    m_dlg.Deliver([&] { AfxUserDoubleClickRow(m_hWnd, nRow); });
}

void QtUiListBox::keyPressEvent(QKeyEvent* pEvent) {
    if (!AfxIsWindow(m_hWnd)) {
        pEvent->ignore();
        return;
    }
    const WndState& st = *AfxWndState(m_hWnd);
    const int n = int(st.items.size());
    // With nothing selected the caret counts as row 0 for paging and Delete, while Up and Down
    // select row 0 itself rather than a neighbour.
    const int nCaret = st.nCurSel >= 0 ? st.nCurSel : 0;
    // A page is one row less than is visible, so one row stays in sight as a landmark; it is at
    // least 1 so that the keys still move in a very low list.
    const int nPage = std::max(1, AfxVisibleRows(st) - 1);
    int nRow = -1;
    switch (pEvent->key()) {
    case Qt::Key_Up:
        nRow = st.nCurSel >= 0 ? nCaret - 1 : 0;
        break;
    case Qt::Key_Down:
        nRow = st.nCurSel >= 0 ? nCaret + 1 : 0;
        break;
    case Qt::Key_Home:
        nRow = 0;
        break;
    case Qt::Key_End:
        nRow = n - 1;
        break;
    case Qt::Key_PageUp:
        nRow = nCaret - nPage;
        break;
    case Qt::Key_PageDown:
        nRow = nCaret + nPage;
        break;
    case Qt::Key_Delete:
        // The parent decides what Delete does to its list.
        m_dlg.Deliver([&] {
            if (st.pParent)
                AfxSendMessage(AfxHandle(st.pParent), WM_VKEYTOITEM,
                               MAKEWPARAM(WORD(VK_DELETE), WORD(nCaret)),
                               reinterpret_cast<LPARAM>(m_hWnd));
        });
        return;
    default:
        pEvent->ignore(); // Tab, Enter and Esc belong to the dialog
        return;
    }
    // With 20 items, 6 visible and row 17 selected, Page Down asks for 17 + 5 = 22 and gets 19. An
    // empty list is left out because the clamp's upper bound would be -1.
    if (n > 0)
        Select(std::clamp(nRow, 0, n - 1));
}

// The pixel offsets are ignored: the list takes the bar's value as its new top row and the
// viewport is painted afresh from it.
void QtUiListBox::scrollContentsBy(int, int) {
    if (m_bSyncing || !AfxIsWindow(m_hWnd))
        return;
    const int nTop = verticalScrollBar()->value();
    m_dlg.Deliver([&] { AfxSendMessage(m_hWnd, LB_SETTOPINDEX, WPARAM(nTop)); });
    viewport()->update();
}

// QtUiOwnerButton

QtUiOwnerButton::QtUiOwnerButton(QtUiDialog& dlg, HWND hWnd, QWidget* pParent)
    : QAbstractButton(pParent), m_dlg(dlg), m_hWnd(hWnd) {
    connect(this, &QAbstractButton::clicked, this, [this] { Clicked(); });
}

void QtUiOwnerButton::paintEvent(QPaintEvent* pEvent) {
    AfxQtPaintOwnerDrawn(m_dlg, m_hWnd, this, pEvent->rect());
}

void QtUiOwnerButton::Clicked() {
    if (!AfxIsWindow(m_hWnd))
        return;
    // The framework's focus is moved before the click is acted on, so handlers of the click
    // already find this button focused.
    m_dlg.Deliver([&] { AfxSetFocusWindow(m_hWnd); });
    auto* pPicker = dynamic_cast<CCJColorPicker*>(CWnd::FromHandlePermanent(m_hWnd));
    if (!pPicker) {
        m_dlg.Deliver([&] { AfxSendMessage(m_hWnd, BM_CLICK); });
        return;
    }
    const COLORREF cr = pPicker->GetColor();
    QColorDialog chooser(QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)), window());
    chooser.setWindowTitle(AfxQtWithoutMnemonic(text()));
    // The chooser runs its own event loop, during which the button's window may go, so the handle
    // is tested again before the picker is used.
    if (chooser.exec() != QDialog::Accepted || !AfxIsWindow(m_hWnd))
        return;
    const QColor c = chooser.selectedColor();
    m_dlg.Deliver(
        [&] { pPicker->ApplyUserColor(RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()))); });
}

} // namespace pelmora
