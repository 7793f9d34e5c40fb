// What the Qt Widgets tests share: steps run on the next modal window that comes up, and the
// widgets of a dialog by control id.
#pragma once

#include "platform/Dialog.h"
#include "platform/qt/QtUiDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pelmora::test {

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Steps that run, in the order queued, each on the next modal window that comes up (a message
// box, a dialog, a colour chooser) once it shows. A window takes one step only.
class ModalSteps {
public:
    static ModalSteps& Get() {
        static ModalSteps steps;
        return steps;
    }
    void Queue(std::function<void(QWidget*)> step) {
        m_steps.push_back(std::move(step));
        if (!m_timer.isActive())
            m_timer.start();
    }
    int Pending() const { return int(m_steps.size()); }
    void Clear() { m_steps.clear(); }

private:
    ModalSteps() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    }
    void Poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (m_steps.empty()) {
            m_timer.stop();
            return;
        }
        if (!w || !w->isVisible())
            return;
        for (const QPointer<QWidget>& p : m_handled)
            if (p == w)
                return;
        m_handled.emplace_back(w);
        std::function<void(QWidget*)> step = std::move(m_steps.front());
        m_steps.pop_front();
        // Run from a timer of its own: the step opens windows with loops of their own, in
        // which this poll must go on (Qt does not re-enter a timer that is being handled).
        QTimer::singleShot(0, [step, p = QPointer<QWidget>(w)] {
            if (p)
                step(p);
        });
    }
    std::deque<std::function<void(QWidget*)>> m_steps;
    std::vector<QPointer<QWidget>> m_handled;
    QTimer m_timer;
};

inline void OnNextModal(std::function<void(QWidget*)> step) {
    ModalSteps::Get().Queue(std::move(step));
}

inline QtUiDialog* AsDialog(QWidget* w, UINT nIDTemplate) {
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

inline int FocusedId(QtUiDialog* d) {
    HWND h = d->WindowOf(QApplication::focusWidget());
    return h ? CWnd::FromHandle(h)->GetDlgCtrlID() : 0;
}

inline void Click(QWidget* w) {
    if (w)
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A test that goes wrong may leave a window up that nobody answers: after a while the topmost
// one is cancelled, so that the run goes on and the test fails.
class ModalWatchdog {
public:
    ModalWatchdog() {
        m_timer.setInterval(5000);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                m_bFired = true;
                qWarning() << "cancelling a window nobody answered:" << w->windowTitle();
                if (auto* pDialog = qobject_cast<QDialog*>(w))
                    pDialog->reject();
                else
                    w->close();
            }
        });
    }
    void Start() {
        m_bFired = false;
        m_timer.start();
    }
    // Whether it had to cancel a window since Start.
    bool Stop() {
        m_timer.stop();
        return m_bFired;
    }

private:
    QTimer m_timer;
    bool m_bFired = false;
};

// Answers the next message box with a key, after checking its text.
inline void AnswerBox(const char* text, Qt::Key key, std::string* pSeen = nullptr) {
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

} // namespace pelmora::test
