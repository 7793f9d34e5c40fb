// A check that both of the viewer's views share: a picture zoomed beyond the window has scroll
// bars, a fitted one has none, and the bars, the keys and the picture move as one.
#pragma once

#include "ZoomPanView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace viewertest {

// Turns the mouse wheel over a point of the view, as the window system delivers it: to the
// view's window, which hands it to the widget under the point.
inline void Wheel(ZoomPanView& view, QPoint inViewport, int nNotches) {
    QWindow* pWindow = view.window()->windowHandle();
    const QPoint at = view.viewport()->mapTo(view.window(), inViewport);
    QWheelEvent wheel(at, pWindow->mapToGlobal(at), QPoint(), QPoint(0, 120 * nNotches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pWindow, &wheel);
}

// The share of the pixels in which the two images of one size differ.
inline double Differing(const QImage& a, const QImage& b) {
    int nDiffer = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            nDiffer += a.pixel(x, y) != b.pixel(x, y);
    return double(nDiffer) / (double(a.width()) * a.height());
}

// Each bar shows where the picture is: its value is the picture's pixel at the window's edge.
inline void ExpectBarsAtThePicture(ZoomPanView& view) {
    EXPECT_EQ(view.horizontalScrollBar()->value(), std::lround(-view.Offset().x()));
    EXPECT_EQ(view.verticalScrollBar()->value(), std::lround(-view.Offset().y()));
}

// The view, shown fitted in its window, with a picture.
inline void ExpectScrollBarsFollowTheView(ZoomPanView& view) {
    QScrollBar& h = *view.horizontalScrollBar();
    QScrollBar& v = *view.verticalScrollBar();
    QWidget& port = *view.viewport();
    ASSERT_TRUE(view.IsFitted());
    EXPECT_FALSE(h.isVisible());
    EXPECT_FALSE(v.isVisible());

    // Three notches of the wheel zoom in beyond the window: both bars appear.
    Wheel(view, port.rect().center(), 3);
    EXPECT_FALSE(view.IsFitted());
    EXPECT_TRUE(h.isVisible());
    EXPECT_TRUE(v.isVisible());
    ExpectBarsAtThePicture(view);

    // A click on the bar's right arrow scrolls right: the picture moves left by the bar's step.
    // After a first click the picture stands on whole pixels; a second moves what is shown
    // with it (but for the odd pixel of a smoothed edge that rounds the other way).
    const QPoint arrow(h.width() - 3, h.height() / 2);
    const QPointF offset = view.Offset();
    const int nValue = h.value();
    QTest::mouseClick(&h, Qt::LeftButton, {}, arrow);
    const int nStep = h.value() - nValue;
    EXPECT_GT(nStep, 0);
    EXPECT_EQ(view.Offset(), QPointF(-h.value(), offset.y()));
    const QImage before = port.grab().toImage();
    QTest::mouseClick(&h, Qt::LeftButton, {}, arrow);
    EXPECT_EQ(h.value(), nValue + 2 * nStep);
    EXPECT_EQ(view.Offset(), QPointF(-h.value(), offset.y()));
    const QImage after = port.grab().toImage();
    const QImage moved = before.copy(nStep, 0, before.width() - nStep, before.height());
    const double shifted =
        Differing(after.copy(0, 0, after.width() - nStep, after.height()), moved);
    const double unshifted = Differing(after.copy(0, 0, after.width() - nStep, after.height()),
                                       before.copy(0, 0, before.width() - nStep, before.height()));
    EXPECT_LT(shifted, 0.001);
    EXPECT_GT(unshifted, 10 * shifted + 0.001);

    // An arrow key pans the picture, and the bars follow.
    view.setFocus();
    const int nTop = v.value();
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(v.value(), nTop - 40);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(h.value(), nValue + 2 * nStep - 40);
    ExpectBarsAtThePicture(view);

    // Fit again (the key 0): the bars go.
    QTest::keyClick(&view, Qt::Key_0);
    EXPECT_TRUE(view.IsFitted());
    EXPECT_FALSE(h.isVisible());
    EXPECT_FALSE(v.isVisible());
}

} // namespace viewertest
