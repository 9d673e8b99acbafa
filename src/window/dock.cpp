// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/dock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace Tarvolin {
namespace {

// Lays out docked child widgets against the sides of their parent, keeping the dock side,
// suspension count and busy flag in dynamic properties of the widgets themselves. A pass in
// dockChildren takes a snapshot of the shown docked children, then placeDocked deals out the
// parent's rectangle through setBounds, which goes on into a child whose size changed. Passes
// start from setDock, setBounds, the event filter and the guards' destructors. A request made
// during a loading or suspension is dropped, not queued; the pass at the end of the guard makes up
// for it.
constexpr char DockProperty[] = "tarvolinDock";
constexpr char SuspendProperty[] = "tarvolinDockSuspended";
constexpr char BusyProperty[] = "tarvolinDockBusy";

// Shared by all windows: while a DockLoading lives, dockChildren does nothing for any parent.
int loadingDepth = 0;

// An unset property reads as 0, so an untouched widget is undocked, not suspended and not busy.
// Dock::None must therefore stay the enumerator with value 0.
int intProperty(const QWidget *widget, const char *name)
{
    return widget->property(name).toInt();
}

// Setting an invalid QVariant removes a dynamic property, so a count back at 0 leaves nothing
// behind.
void setIntProperty(QWidget *widget, const char *name, int value)
{
    widget->setProperty(name, value == 0 ? QVariant() : QVariant(value));
}

// Docks a parent's children again when one of them is shown or hidden, and
// when a parent is resized by someone else (the window system, a test).
class DockWatcher final : public QObject
{
public:
    using QObject::QObject;

    static DockWatcher *instance()
    {
        // The application object owns the watcher; the QPointer turns null when it is deleted, and
        // the next call makes a new one.
        static QPointer<DockWatcher> watcher;
        if (!watcher)
            watcher = new DockWatcher(QCoreApplication::instance());
        return watcher;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (widget->parentWidget() && dockOf(widget) != Dock::None)
                dockChildren(widget->parentWidget());
            break;
        case QEvent::Resize:
            dockChildren(widget);
            break;
        default:
            break;
        }
        // The event is only observed; the widget still has to handle it.
        return false;
    }
};

// A child as it was when the pass began. Sorting and thickness use these bounds, not the live
// geometry that setBounds changes during the pass.
struct Docked
{
    QWidget *control;
    Dock dock;
    QRect bounds;
};

std::vector<Docked> dockedChildren(const QWidget *parent)
{
    std::vector<Docked> docked;
    for (QObject *child : parent->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow() || isExplicitlyHidden(control))
            continue;
        const Dock dock = dockOf(control);
        if (dock != Dock::None)
            docked.push_back({control, dock, control->geometry()});
    }
    return docked;
}

// The sort is stable: two top controls both at top 0 stack in the order of the parent's child
// list.
template <typename Less>
std::vector<Docked> withDock(const std::vector<Docked> &docked, Dock dock, Less less)
{
    std::vector<Docked> selected;
    std::copy_if(docked.begin(), docked.end(), std::back_inserter(selected),
                 [dock](const Docked &d) { return d.dock == dock; });
    std::stable_sort(selected.begin(), selected.end(), less);
    return selected;
}

// Each side takes its strip from what the earlier ones left, so top and bottom span the full
// width. In a 100 x 100 parent, top 20, bottom 10, left 30 and right 15 leave the client 55 x 70
// at (30, 20).
void placeDocked(const std::vector<Docked> &docked, QRect area)
{
    for (const Docked &d : withDock(docked, Dock::Top, [](const Docked &a, const Docked &b) {
             return a.bounds.top() < b.bounds.top();
         })) {
        setBounds(d.control, QRect(area.left(), area.top(), area.width(), d.bounds.height()));
        // setTop keeps the bottom edge, so the height shrinks as well; setHeight below keeps the
        // top edge instead.
        area.setTop(area.top() + d.bounds.height());
    }
    for (const Docked &d : withDock(docked, Dock::Bottom, [](const Docked &a, const Docked &b) {
             return a.bounds.bottom() > b.bounds.bottom();
         })) {
        const int top = area.top() + area.height() - d.bounds.height();
        setBounds(d.control, QRect(area.left(), top, area.width(), d.bounds.height()));
        area.setHeight(area.height() - d.bounds.height());
    }
    for (const Docked &d : withDock(docked, Dock::Left, [](const Docked &a, const Docked &b) {
             return a.bounds.left() < b.bounds.left();
         })) {
        setBounds(d.control, QRect(area.left(), area.top(), d.bounds.width(), area.height()));
        area.setLeft(area.left() + d.bounds.width());
    }
    for (const Docked &d : withDock(docked, Dock::Right, [](const Docked &a, const Docked &b) {
             return a.bounds.left() + a.bounds.width() > b.bounds.left() + b.bounds.width();
         })) {
        const int left = area.left() + area.width() - d.bounds.width();
        setBounds(d.control, QRect(left, area.top(), d.bounds.width(), area.height()));
        area.setWidth(area.width() - d.bounds.width());
    }
    for (const Docked &d : docked) {
        // Sides wider than the parent leave a negative size: left 40 and right 30 in a width of 50
        // give -20, which becomes 0 here.
        if (d.dock == Dock::Client)
            setBounds(d.control, QRect(area.topLeft(), area.size().expandedTo(QSize(0, 0))));
    }
}

} // namespace

// The property is set before the pass, which reads it. Installing the same filter again does not
// make it run twice, so the side can be changed by calling this again.
void setDock(QWidget *control, Dock dock)
{
    control->setProperty(DockProperty, static_cast<int>(dock));
    control->installEventFilter(DockWatcher::instance());
    if (QWidget *parent = control->parentWidget()) {
        parent->installEventFilter(DockWatcher::instance());
        dockChildren(parent);
    }
}

bool isExplicitlyHidden(const QWidget *control)
{
    return control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

Dock dockOf(const QWidget *control)
{
    return static_cast<Dock>(intProperty(control, DockProperty));
}

// Unchanged bounds return at once, which also ends the recursion between parents and children.
void setBounds(QWidget *control, const QRect &bounds)
{
    const QRect old = control->geometry();
    if (old == bounds)
        return;
    control->setGeometry(bounds);
    if (old.size() != bounds.size())
        dockChildren(control);
    // Within a pass the parent's busy flag stops this call; from outside, it makes the siblings
    // follow, as when a top control grows and the client must give way.
    QWidget *parent = control->parentWidget();
    if (parent && !control->isWindow() && dockOf(control) != Dock::None)
        dockChildren(parent);
}

void dockChildren(QWidget *parent)
{
    if (loadingDepth > 0 || intProperty(parent, SuspendProperty) > 0)
        return;
    // A child's bounds change asks its parent to dock its children again; the pass
    // under way already does that.
    if (intProperty(parent, BusyProperty) > 0)
        return;
    const std::vector<Docked> docked = dockedChildren(parent);
    if (docked.empty())
        return;
    // Only this parent is marked busy, so children resized by the pass can still dock their own
    // children.
    setIntProperty(parent, BusyProperty, 1);
    placeDocked(docked, parent->rect());
    setIntProperty(parent, BusyProperty, 0);
}

void dockTree(QWidget *root)
{
    // The parent goes first, since its pass decides the sizes its children then divide up. The
    // walk also reaches controls whose size did not change, which setBounds would not enter.
    dockChildren(root);
    for (QObject *child : root->children()) {
        if (auto *control = qobject_cast<QWidget *>(child); control && !control->isWindow())
            dockTree(control);
    }
}

DockLoading::DockLoading(QWidget *root)
    : m_root(root)
{
    ++loadingDepth;
}

// Loadings may nest; the last one to end docks the tree below its own root.
DockLoading::~DockLoading()
{
    if (--loadingDepth == 0)
        dockTree(m_root);
}

DockSuspension::DockSuspension(QWidget *parent)
    : m_parent(parent)
{
    setIntProperty(m_parent, SuspendProperty, intProperty(m_parent, SuspendProperty) + 1);
}

// The count lives on the parent, so the parent must outlive the guard.
DockSuspension::~DockSuspension()
{
    const int depth = intProperty(m_parent, SuspendProperty) - 1;
    setIntProperty(m_parent, SuspendProperty, depth);
    if (depth == 0)
        dockChildren(m_parent);
}

} // namespace Tarvolin
