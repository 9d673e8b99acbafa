// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/focusmark.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace Tarvolin {

// Keeps one frame on whichever watched control has the keyboard. The application's focusChanged
// signal, or a FocusIn event from a watched widget not yet marked, leads to follow(), which picks
// the control, moves the parent filters to its ancestors and calls place(). Moves, resizes, shows
// and hides of the control or those ancestors go straight to place(), which works from the
// control's present state, so repeated calls end the same.
FocusMark::FocusMark(QWidget *window, const QList<QWidget *> &controls)
    : QFocusFrame(window)
    , m_window(window)
    , m_controls(controls)
{
    setObjectName(QStringLiteral("focusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    for (QWidget *control : controls)
        control->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { follow(now); });
}

void FocusMark::follow(QWidget *focused)
{
    m_marked = m_controls.contains(focused) ? focused : nullptr;
    watchParents();
    place();
}

void FocusMark::watchParents()
{
    for (const QPointer<QWidget> &parent : std::as_const(m_watchedParents)) {
        // A watched control keeps the filter that tells of its keyboard.
        if (parent && !m_controls.contains(parent.data()))
            parent->removeEventFilter(this);
    }
    m_watchedParents.clear();
    if (!m_marked)
        return;
    // The window itself is left out: place() works in its coordinates, so its own moves change
    // nothing.
    for (QWidget *parent = m_marked->parentWidget(); parent && parent != m_window;
         parent = parent->parentWidget()) {
        parent->installEventFilter(this);
        m_watchedParents.append(parent);
    }
}

void FocusMark::place()
{
    // A control on a hidden page fails isVisibleTo() even if it was never hidden itself.
    if (!m_marked || !m_marked->isVisibleTo(m_window) || !m_marked->hasFocus()) {
        hide();
        return;
    }
    const QRect area(m_marked->mapTo(m_window, QPoint(0, 0)), m_marked->size());
    setGeometry(area);
    const QRect inside = rect().adjusted(Width, Width, -Width, -Width);
    // A control of 100 by 20 has an inside of 96 by 16, cut out of the mask. One 4 pixels wide or
    // less has none, and the frame covers it whole.
    setMask(inside.isValid() ? QRegion(rect()) - QRegion(inside) : QRegion(rect()));
    raise();
    show();
    // A palette change leaves the geometry as it was, so the new colour needs this repaint.
    update();
}

bool FocusMark::eventFilter(QObject *watched, QEvent *event)
{
    const bool isWatchedParent =
        m_marked && watched->isWidgetType() &&
        m_watchedParents.contains(QPointer<QWidget>(static_cast<QWidget *>(watched)));
    if (isWatchedParent && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                            event->type() == QEvent::Show || event->type() == QEvent::Hide))
        place();
    if (watched == m_marked) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::PaletteChange:
            place();
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusIn) {
        follow(static_cast<QWidget *>(watched));
    }
    // The events are only observed; true would keep them from their widget.
    return false;
}

void FocusMark::paintEvent(QPaintEvent *)
{
    if (!m_marked)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_marked->palette().color(QPalette::Text));
}

} // namespace Tarvolin
