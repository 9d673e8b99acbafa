#pragma once

#include <QRect>

class QWidget;

namespace Tarvolin {

// Docking of a control to a side of its parent, or filling what is left.
enum class Align { None, Top, Bottom, Left, Right, Client };

// The window's layout rules. Each parent places its shown children: top controls
// downward in order of their current top, bottom controls upward, left controls
// rightward in order of their current left, right controls leftward (greatest right
// edge outermost), client controls fill what is left and overlap one another.
// Docked controls keep their height (top, bottom) or width (left, right).
//
// The controls' current geometry is the source of truth: whoever changes a bounds
// goes through SetBounds, and the parent lays its children out again right away,
// also while the window is hidden (Qt defers resize events for hidden widgets).
// Showing or hiding a docked control lays its parent out again as well.
void SetAlign(QWidget *control, Align align);
Align AlignOf(const QWidget *control);

// A control is hidden when it was hidden explicitly. Qt also reports every child of
// a window that was never shown as hidden, and isVisible() is false for all of them
// while the window is hidden or minimised; neither may change the layout.
bool IsHiddenControl(const QWidget *control);

// Sets the bounds within the parent. A changed size lays the control's own
// children out again; a docked control also makes its parent lay out again.
void SetBounds(QWidget *control, const QRect &bounds);

// One layout pass over the children of parent (nothing while suspended).
void AlignControls(QWidget *parent);

// Lays out every parent of the tree below root, from the top down.
void AlignTree(QWidget *root);

// While a window's controls are being created, their design bounds decide the
// order within each side, so nothing is laid out until all of them exist: the
// whole tree below root is laid out once when the loading ends.
class LayoutLoading final
{
public:
    explicit LayoutLoading(QWidget *root);
    ~LayoutLoading();
    LayoutLoading(const LayoutLoading &) = delete;
    LayoutLoading &operator=(const LayoutLoading &) = delete;

private:
    QWidget *root_;
};

// Suspends the layout of parent's children for its lifetime; the layout runs once
// when the last suspension of that parent ends.
class LayoutSuspension final
{
public:
    explicit LayoutSuspension(QWidget *parent);
    ~LayoutSuspension();
    LayoutSuspension(const LayoutSuspension &) = delete;
    LayoutSuspension &operator=(const LayoutSuspension &) = delete;

private:
    QWidget *parent_;
};

} // namespace Tarvolin
