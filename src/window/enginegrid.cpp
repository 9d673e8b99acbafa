// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/enginegrid.h"

#include "window/enginebutton.h"

#include <QAccessible>
#include <QKeyEvent>

#include <algorithm>

namespace Tarvolin {

// Moves a keyboard mark over the engine buttons that are direct children of this panel, while the
// focus itself stays on the panel. The remembered index may lie beyond the present buttons, so it
// is read through currentIndex, which clamps it. Changes of index, focus or reachability end in
// updateMark, which sets the mark on every button anew.
EngineGrid::EngineGrid(QWidget *parent)
    : Panel(parent)
{}

QList<EngineButton *> EngineGrid::buttons() const
{
    return findChildren<EngineButton *>(Qt::FindDirectChildrenOnly);
}

int EngineGrid::currentIndex() const
{
    const auto count = static_cast<int>(buttons().size());
    // With 3 buttons a remembered 5 gives 2; without buttons the result is -1.
    return count == 0 ? -1 : std::clamp(m_current, 0, count - 1);
}

void EngineGrid::setCurrentIndex(int index)
{
    m_current = std::max(0, index);
    updateMark();
}

void EngineGrid::setKeyboardReachable(bool reachable)
{
    setFocusPolicy(reachable ? Qt::TabFocus : Qt::NoFocus);
    // Changing the policy does not take the focus away, so it is handed on here.
    if (!reachable && hasFocus())
        focusNextPrevChild(true);
    updateMark();
}

// The buttons of the first row: they all start at the same top.
int EngineGrid::columnCount(const QList<EngineButton *> &buttons) const
{
    // Tops of 0, 0, 0, 40 give 3 columns, so Down leads from index 1 to 4.
    int columns = 0;
    while (columns < buttons.size() && buttons.at(columns)->y() == buttons.first()->y())
        ++columns;
    return std::max(1, columns);
}

void EngineGrid::keyPressEvent(QKeyEvent *event)
{
    const QList<EngineButton *> all = buttons();
    const int current = currentIndex();
    // Keypad keys carry a modifier of their own and still count as plain; Shift, Ctrl or Alt leave
    // the key to the panel.
    if (current < 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        Panel::keyPressEvent(event);
        return;
    }
    const auto last = static_cast<int>(all.size() - 1);
    const int columns = columnCount(all);
    int next = current;
    switch (event->key()) {
    case Qt::Key_Left:
        next = current - 1;
        break;
    case Qt::Key_Right:
        next = current + 1;
        break;
    case Qt::Key_Up:
        next = current - columns;
        break;
    case Qt::Key_Down:
        next = current + columns;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        all.at(current)->press(Qt::LeftButton);
        return;
    default:
        Panel::keyPressEvent(event);
        return;
    }
    // Taken even when the mark cannot move, so an arrow at the edge goes no further.
    event->accept();
    // The mark stops at the edges: a row above the first or below the last is no button.
    if (next >= 0 && next <= last && next != current)
        setCurrentIndex(next);
}

void EngineGrid::focusInEvent(QFocusEvent *event)
{
    Panel::focusInEvent(event);
    updateMark();
}

void EngineGrid::focusOutEvent(QFocusEvent *event)
{
    Panel::focusOutEvent(event);
    updateMark();
}

void EngineGrid::updateMark()
{
    const QList<EngineButton *> all = buttons();
    // Without the focus, -1 matches no button and clears every mark.
    const int current = hasFocus() ? currentIndex() : -1;
    for (int i = 0; i < all.size(); ++i)
        all.at(i)->setKeyboardMarked(i == current);
    if (current >= 0) {
        QAccessibleEvent focused(all.at(current), QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

} // namespace Tarvolin
