// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFocusFrame>
#include <QList>
#include <QPointer>

namespace Tarvolin {

// A frame two pixels wide drawn over the inner edge of the control that has the
// keyboard, in that control's text colour, so that the user sees where typing goes;
// hidden while none of the watched controls has the keyboard. It follows its control
// through every change of the control's place in the window, its parents' included (a
// zoom step moves a parent and leaves the control where it was within it). It lets the mouse
// through and, as Qt's own focus frames, stays out of what assistive technology reads.
class FocusMark final : public QFocusFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FocusMark)

public:
    // Width of the frame, in pixels.
    static constexpr int Width = 2;

    // Drawn over window's controls; watches controls for the keyboard.
    FocusMark(QWidget *window, const QList<QWidget *> &controls);

    // The control the mark is drawn on, or none.
    QWidget *markedControl() const { return m_marked; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *focused);
    void place();
    // Watches the parents of the marked control, up to the window, for their moves.
    void watchParents();

    QWidget *m_window;
    QList<QWidget *> m_controls;
    QPointer<QWidget> m_marked;
    QList<QPointer<QWidget>> m_watchedParents;
};

} // namespace Tarvolin
