/*
 * Docks child widgets to the sides of their parent, with the docking side and the layout counters
 * kept as dynamic properties on the widgets themselves. Changes arrive through SetAlign, SetBounds
 * or the event filter and end in AlignControls, which copies the docked children's geometry and
 * hands it to placeDocked. Placing goes through SetBounds again, so a changed size travels down to
 * the control's own children. Passes are held back by one counter for the whole program while
 * controls load, and by another on a single parent while it is suspended.
 */
#include "app/alignlayout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace Tarvolin {
namespace {

constexpr char AlignProperty[] = "tarvolinAlign";
constexpr char SuspendProperty[] = "tarvolinLayoutSuspended";
constexpr char BusyProperty[] = "tarvolinLayoutBusy";

int loadingDepth = 0;

int intProperty(const QWidget *widget, const char *name)
{
    return widget->property(name).toInt();
}

void setIntProperty(QWidget *widget, const char *name, int value)
{
    // Setting an invalid QVariant removes the dynamic property, and intProperty reads a missing
    // property as 0, so zero and absent mean the same.
    widget->setProperty(name, value == 0 ? QVariant() : QVariant(value));
}

// Lays a parent out again when one of its docked children is shown or hidden, and
// when a parent is resized by someone else (the window system, a test).
class AlignWatcher final : public QObject
{
public:
    using QObject::QObject;

    static AlignWatcher *instance()
    {
        // The application owns the watcher and deletes it at its end; the QPointer then turns
        // null, so a later application object gets a new one.
        static QPointer<AlignWatcher> watcher;
        if (!watcher)
            watcher = new AlignWatcher(QCoreApplication::instance());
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
            if (widget->parentWidget() && AlignOf(widget) != Align::None)
                AlignControls(widget->parentWidget());
            break;
        case QEvent::Resize:
            // After a SetBounds this is a second pass, which is cheap: children already in place
            // return at the equality test there.
            AlignControls(widget);
            break;
        default:
            break;
        }
        // The event is only observed; returning true would keep it from the widget.
        return false;
    }
};

// A copy of the geometry before the pass moves anything, so that sorting and sizes don't depend on
// controls already placed.
struct Docked
{
    QWidget *control;
    Align align;
    QRect bounds;
};

std::vector<Docked> dockedChildren(const QWidget *parent)
{
    std::vector<Docked> docked;
    for (QObject *child : parent->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        // Child windows are also in children(), but their geometry is in screen coordinates and
        // takes no room in the parent.
        if (!control || control->isWindow() || IsHiddenControl(control))
            continue;
        const Align align = AlignOf(control);
        if (align != Align::None)
            docked.push_back({control, align, control->geometry()});
    }
    return docked;
}

template <typename Less>
std::vector<Docked> withAlign(const std::vector<Docked> &docked, Align align, Less less)
{
    std::vector<Docked> selected;
    std::copy_if(docked.begin(), docked.end(), std::back_inserter(selected),
                 [align](const Docked &d) { return d.align == align; });
    // Stable, so controls with equal edges keep their order in children() and don't swap places
    // from pass to pass.
    std::stable_sort(selected.begin(), selected.end(), less);
    return selected;
}

// Each side takes its strip off area before the next is placed, so top and bottom controls span
// the full width and left and right ones get only the height between them.
void placeDocked(const std::vector<Docked> &docked, QRect area)
{
    for (const Docked &d : withAlign(docked, Align::Top, [](const Docked &a, const Docked &b) {
             return a.bounds.top() < b.bounds.top();
         })) {
        SetBounds(d.control, QRect(area.left(), area.top(), area.width(), d.bounds.height()));
        // setTop keeps the bottom edge, so the height shrinks: 680 high less a 40 high control
        // leaves top 40, height 640.
        area.setTop(area.top() + d.bounds.height());
    }
    for (const Docked &d : withAlign(docked, Align::Bottom, [](const Docked &a, const Docked &b) {
             return a.bounds.bottom() > b.bounds.bottom();
         })) {
        // Uses top plus height because QRect::bottom() is one less: with top 40, height 640 and a
        // control 30 high, this gives 650.
        const int top = area.top() + area.height() - d.bounds.height();
        SetBounds(d.control, QRect(area.left(), top, area.width(), d.bounds.height()));
        area.setHeight(area.height() - d.bounds.height());
    }
    for (const Docked &d : withAlign(docked, Align::Left, [](const Docked &a, const Docked &b) {
             return a.bounds.left() < b.bounds.left();
         })) {
        SetBounds(d.control, QRect(area.left(), area.top(), d.bounds.width(), area.height()));
        area.setLeft(area.left() + d.bounds.width());
    }
    for (const Docked &d : withAlign(docked, Align::Right, [](const Docked &a, const Docked &b) {
             return a.bounds.left() + a.bounds.width() > b.bounds.left() + b.bounds.width();
         })) {
        const int left = area.left() + area.width() - d.bounds.width();
        SetBounds(d.control, QRect(left, area.top(), d.bounds.width(), area.height()));
        area.setWidth(area.width() - d.bounds.width());
    }
    for (const Docked &d : docked) {
        // Docked controls may need more room than there is; a negative remainder becomes size 0.
        if (d.align == Align::Client)
            SetBounds(d.control, QRect(area.topLeft(), area.size().expandedTo(QSize(0, 0))));
    }
}

} // namespace

void SetAlign(QWidget *control, Align align)
{
    control->setProperty(AlignProperty, static_cast<int>(align));
    // Installing the same filter again doesn't make it run twice, so the alignment may be changed
    // repeatedly.
    control->installEventFilter(AlignWatcher::instance());
    if (QWidget *parent = control->parentWidget()) {
        parent->installEventFilter(AlignWatcher::instance());
        AlignControls(parent);
    }
}

bool IsHiddenControl(const QWidget *control)
{
    return control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

Align AlignOf(const QWidget *control)
{
    // A control that was never given an alignment reads as 0, which is Align::None.
    return static_cast<Align>(intProperty(control, AlignProperty));
}

void SetBounds(QWidget *control, const QRect &bounds)
{
    const QRect old = control->geometry();
    if (old == bounds)
        return;
    control->setGeometry(bounds);
    if (old.size() != bounds.size())
        AlignControls(control);
    QWidget *parent = control->parentWidget();
    // The parent's pass has the last word: of the bounds just set, a top control keeps its height,
    // while its top only decides its place in the order.
    if (parent && !control->isWindow() && AlignOf(control) != Align::None)
        AlignControls(parent);
}

void AlignControls(QWidget *parent)
{
    if (loadingDepth > 0 || intProperty(parent, SuspendProperty) > 0)
        return;
    // A child's bounds change asks its parent to lay out again; the pass under way
    // already does that.
    if (intProperty(parent, BusyProperty) > 0)
        return;
    const std::vector<Docked> docked = dockedChildren(parent);
    if (docked.empty())
        return;
    // Marks this parent only, so the children resized by the pass can still lay out their own
    // children.
    setIntProperty(parent, BusyProperty, 1);
    placeDocked(docked, parent->rect());
    setIntProperty(parent, BusyProperty, 0);
}

// The parent goes first because its pass sets the sizes its children then divide. Undocked and
// hidden children are visited too, as they may hold docked controls.
void AlignTree(QWidget *root)
{
    AlignControls(root);
    for (QObject *child : root->children()) {
        if (auto *control = qobject_cast<QWidget *>(child); control && !control->isWindow())
            AlignTree(control);
    }
}

LayoutLoading::LayoutLoading(QWidget *root)
    : root_(root)
{
    ++loadingDepth;
}

LayoutLoading::~LayoutLoading()
{
    // The count drops before the layout, since AlignControls does nothing while it is above zero.
    // With nested loadings only the last to end lays out, from its own root.
    if (--loadingDepth == 0)
        AlignTree(root_);
}

LayoutSuspension::LayoutSuspension(QWidget *parent)
    : parent_(parent)
{
    setIntProperty(parent_, SuspendProperty, intProperty(parent_, SuspendProperty) + 1);
}

LayoutSuspension::~LayoutSuspension()
{
    const int depth = intProperty(parent_, SuspendProperty) - 1;
    // Written back before the layout, which would otherwise still see the parent as suspended. Two
    // nested suspensions count 2, 1, 0 and lay out only at 0.
    setIntProperty(parent_, SuspendProperty, depth);
    if (depth == 0)
        AlignControls(parent_);
}

} // namespace Tarvolin
