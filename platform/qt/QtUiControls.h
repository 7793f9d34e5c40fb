// The controls of QtUiDialog that paint through the framework: the list box, whose rows the
// list's owner draws with WM_DRAWITEM on a QPainter target, and owner-drawn buttons (colour
// pickers among them). Every other control is a stock Qt widget that QtUiDialog keeps in step.
#pragma once

#include "platform/Types.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QString>

namespace pelmora {

class QtUiDialog;

// A list box: rows of the list's item height from its top index down, a vertical scroll bar
// only while the rows overflow (or always with LBS_DISABLENOSCROLL), the mouse and the keys of
// a single-selection list.
class QtUiListBox : public QAbstractScrollArea {
public:
    QtUiListBox(QtUiDialog& dlg, HWND hWnd, QWidget* pParent);

    // Takes the scroll bar, its range and position from the list's state.
    void Sync();
    // The row under a point of the viewport; -1 when none.
    int RowAt(QPoint pt) const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Selects the row as the user does (AfxUserSelectRow).
    void Select(int nRow);

    QtUiDialog& m_dlg;
    HWND m_hWnd;
    bool m_bSyncing = false;
};

// An owner-drawn button: its face comes from the parent's WM_DRAWITEM, reflected to the
// button's DrawItem. A click on a colour picker opens QColorDialog and hands the choice to the
// picker, which tells its parent; any other owner-drawn button gets BM_CLICK.
class QtUiOwnerButton : public QAbstractButton {
public:
    QtUiOwnerButton(QtUiDialog& dlg, HWND hWnd, QWidget* pParent);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void Clicked();

    QtUiDialog& m_dlg;
    HWND m_hWnd;
};

// A control's text as a title or a tooltip shows it: without its mnemonic, "直流(&D)" as
// "直流" and "&Save" as "Save" ("&&" stays a single "&").
QString AfxQtWithoutMnemonic(const QString& text);

// Paints a window's owner-drawn contents (a list's rows or a button's face) through a device
// context on the painter, in the dialog's font.
void AfxQtPaintOwnerDrawn(QtUiDialog& dlg, HWND hWnd, QPaintDevice* pDevice, const QRect& clip);

} // namespace pelmora
