// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QWidget;

namespace Tarvolin {

// Docking of a control to a side of its parent, or filling what is left.
enum class Dock { None, Top, Bottom, Left, Right, Client };

// Docking: each parent places its shown docked children. Top controls
// downward in order of their current top, bottom controls upward, left controls
// rightward in order of their current left, right controls leftward (greatest right
// edge outermost), client controls fill what is left and overlap one another.
// Docked controls keep their height (top, bottom) or width (left, right).
//
// The controls' current geometry is the source of truth: whoever changes a bounds
// goes through setBounds, and the parent docks its children again right away,
// also while the window is hidden (Qt defers resize events for hidden widgets).
// Showing or hiding a docked control docks its parent's children again as well.
void setDock(QWidget *control, Dock dock);
Dock dockOf(const QWidget *control);

// A control is hidden when it was hidden explicitly. Qt also reports every child of
// a window that was never shown as hidden, and isVisible() is false for all of them
// while the window is hidden or minimised; neither may move docked controls.
bool isExplicitlyHidden(const QWidget *control);

// Sets the bounds within the parent. A changed size docks the control's own
// children again; a docked control also makes its parent dock its children again.
void setBounds(QWidget *control, const QRect &bounds);

// One docking pass over the children of parent (nothing while suspended).
void dockChildren(QWidget *parent);

// Docks the children of every parent in the tree below root, from the top down.
void dockTree(QWidget *root);

// While a window's controls are being created, their design bounds decide the
// order within each side, so nothing is docked until all of them exist: the
// whole tree below root is docked once when the loading ends.
class DockLoading final
{
public:
    explicit DockLoading(QWidget *root);
    ~DockLoading();
    DockLoading(const DockLoading &) = delete;
    DockLoading &operator=(const DockLoading &) = delete;

private:
    QWidget *m_root;
};

// Suspends the docking of parent's children for its lifetime; they are docked once
// when the last suspension of that parent ends.
class DockSuspension final
{
public:
    explicit DockSuspension(QWidget *parent);
    ~DockSuspension();
    DockSuspension(const DockSuspension &) = delete;
    DockSuspension &operator=(const DockSuspension &) = delete;

private:
    QWidget *m_parent;
};

} // namespace Tarvolin
