// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyboard/keyboardlayout.h"
#include "keyboard/layoutretype.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace Tarvolin {

// Everything the window asks of the desktop. The window owns one; tests hand it a
// recording stand-in so that nothing is opened and no modal box blocks.
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    // Hands the target to the desktop (xdg-open) without waiting for it. False when the
    // opener could not be started at all; what it makes of the target is not examined.
    virtual bool openTarget(const QString &target) = 0;

    // The layout of the active keyboard group, or nothing when it cannot be found.
    virtual std::optional<KeyboardLayout> activeKeyboardLayout() = 0;
    // Locks the next keyboard group, wrapping after the last.
    virtual void lockNextKeyboardLayout() = 0;
    // The keymap of the keyboard with all its groups, and its active group (the one that
    // lockNextKeyboardLayout leaves); a null keymap when it cannot be read. A desktop that
    // does not say has none, and the query is then never typed again in another layout.
    virtual LayoutKeymap keyboardKeymap() { return {}; }

    // The modal colour dialog, starting from initial. Nothing when cancelled.
    virtual std::optional<QColor> pickColor(QWidget *parent, const QColor &initial) = 0;

    // The default error box for a failure that reaches the event loop.
    virtual void showError(QWidget *parent, const QString &message) = 0;
    // A modal message box with no icon and one OK button.
    virtual void showMessage(QWidget *parent, const QString &title, const QString &text) = 0;
    // A modal box with a question, Yes and No: true for Yes (Enter), false for No (Esc or
    // the box closed).
    virtual bool askQuestion(QWidget *parent, const QString &title, const QString &text) = 0;
    // A modal warning box that asks whether to try again: true for "Try Again", false for
    // "Go On" (also when the box is closed or cannot be shown).
    virtual bool askTryAgain(QWidget *parent, const QString &title, const QString &text) = 0;

    // Makes the top-level window the active one in answer to a launch of the program by
    // the user; startupId is that launch's identifier (DESKTOP_STARTUP_ID), or empty.
    virtual void activateWindow(QWidget *window, const QByteArray &startupId) = 0;
};

} // namespace Tarvolin
