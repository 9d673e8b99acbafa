// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/panelaccessible.h"

#include "window/enginebutton.h"
#include "window/panel.h"

#include <QFocusFrame>
#include <QMetaObject>

namespace Tarvolin {
namespace {

// Lets Qt's accessibility layer query panels: a registered factory wraps a panel in an interface
// that reads role, state, children and actions from the live widget at each call. Since nothing is
// cached, a changed flag shows at the next query. Child count, lookup by index and index lookup
// share one filtered list, so their numbering agrees. A requested press is queued and reaches the
// panel through the event loop.
QAccessibleInterface *panelAccessibleFactory(const QString &className, QObject *object)
{
    // Qt asks with each class name of the object in turn, the most derived first, so
    // every kind of panel arrives here with Panel's own name.
    if (className != QLatin1String(Panel::staticMetaObject.className()))
        return nullptr;
    auto *panel = qobject_cast<Panel *>(object);
    return panel ? new PanelAccessible(panel) : nullptr;
}

} // namespace

PanelAccessible::PanelAccessible(Panel *panel)
    : QAccessibleWidget(panel)
{}

Panel *PanelAccessible::panel() const
{
    // The cast holds because the constructor accepts nothing but a Panel.
    return static_cast<Panel *>(widget());
}

QAccessible::Role PanelAccessible::role() const
{
    return panel()->isPressable() ? QAccessible::Button : QAccessible::Pane;
}

QAccessible::State PanelAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Replaces the focused bit the base class set, so an engine button without the mark reads as
    // unfocused even if its widget has the focus.
    if (auto *engine = qobject_cast<EngineButton *>(panel())) {
        state.focusable = true;
        state.focused = engine->isKeyboardMarked();
    }
    return state;
}

QList<QWidget *> PanelAccessible::listedChildren() const
{
    // As QAccessibleWidget lists them: child widgets that are no windows nor focus frames.
    QList<QWidget *> listed;
    for (QObject *child : panel()->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow() || qobject_cast<QFocusFrame *>(control))
            continue;
        // A skipped helper takes no index: with a control, a hidden panel and a second control,
        // that second control is child 1, not 2.
        if (auto *helper = qobject_cast<Panel *>(control);
            helper && helper->isHiddenFromAssistiveTechnology())
            continue;
        listed.append(control);
    }
    return listed;
}

int PanelAccessible::childCount() const
{
    return static_cast<int>(listedChildren().size());
}

QAccessibleInterface *PanelAccessible::child(int index) const
{
    const QList<QWidget *> listed = listedChildren();
    if (index < 0 || index >= listed.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(listed.at(index));
}

int PanelAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // A hidden helper, or an object that is no widget, is not in the list and gives -1.
    return static_cast<int>(listedChildren().indexOf(qobject_cast<QWidget *>(child->object())));
}

QStringList PanelAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    // Put first, ahead of whatever actions the base class offers.
    if (panel()->isPressable())
        names.prepend(pressAction());
    return names;
}

void PanelAccessible::doAction(const QString &actionName)
{
    // Checked again here because a caller can name the press action without having listed the
    // actions.
    if (actionName != pressAction() || !panel()->isPressable()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // Dropped if the panel is gone by then, as an engine button is after a rebuild.
    Panel *target = panel();
    QMetaObject::invokeMethod(
        target, [target] { target->press(Qt::LeftButton); }, Qt::QueuedConnection);
}

QStringList PanelAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction() && !panel()->keyBinding().isEmpty())
        return {panel()->keyBinding()};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

void installPanelAccessibility()
{
    // A local static is initialised once, even with concurrent callers, so the factory is
    // registered a single time.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(&panelAccessibleFactory);
        return true;
    }();
}

} // namespace Tarvolin
