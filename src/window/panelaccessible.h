// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

namespace Tarvolin {

class Panel;

// What assistive technology sees of a panel. A pressable panel is a push button named by
// its accessible name, with one action, press, that does what a left press does; it
// runs once the call that asked for it has returned, as a click on Qt's own buttons
// does, so that a screen reader is not kept waiting while a press opens a modal box.
// Any other panel is a pane that holds controls. Helpers hidden from assistive
// technology are left out of a pane's children; the engine button that the grid's
// keyboard mark is on reads as focused.
class PanelAccessible final : public QAccessibleWidget
{
public:
    explicit PanelAccessible(Panel *panel);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    Panel *panel() const;
    // The child controls assistive technology lists: Qt's choice less the helpers.
    QList<QWidget *> listedChildren() const;
};

// Makes Qt use PanelAccessible for every panel. Only a running screen reader asks for
// the interfaces, so this costs nothing else; calls after the first do nothing.
void installPanelAccessibility();

} // namespace Tarvolin
