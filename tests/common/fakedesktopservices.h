// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/desktopservices.h"

#include <QByteArray>
#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Tarvolin {

// Records what the window asks of the desktop and answers from what the test set,
// so that nothing is opened and no modal box ever blocks a test.
class FakeDesktopServices final : public DesktopServices
{
public:
    struct Message
    {
        QString title;
        QString text;
    };

    struct Activation
    {
        QWidget *window;
        QByteArray startupId;
    };

    QStringList opened;
    QStringList errors;
    QList<Message> messages;
    // The questions asked, and the answer to each: Yes unless set.
    QList<Message> questions;
    bool questionAnswer = true;
    // The boxes that asked whether to try again, and the answers to give them in turn;
    // "Go On" when none is left. whileAsking runs while a box is shown, as the user
    // would act then (make room on the disk).
    QList<Message> tryAgainQuestions;
    QList<bool> tryAgainAnswers;
    std::function<void()> whileAsking;
    // Keyboard groups and the active one; an empty list means "no layout".
    QList<KeyboardLayout> layouts = {{QStringLiteral("us"), QString()}};
    int activeLayout = 0;
    int layoutLocks = 0;
    // The next colour dialog's answer; nothing means cancelled.
    std::optional<QColor> nextColor;
    QList<QColor> colorDialogInitials;
    QList<Activation> activations;

    // Whether the next opens are taken: false stands for an opener that cannot be started.
    bool opensSucceed = true;

    bool openTarget(const QString &target) override
    {
        opened.append(target);
        return opensSucceed;
    }

    std::optional<KeyboardLayout> activeKeyboardLayout() override
    {
        if (layouts.isEmpty())
            return std::nullopt;
        return layouts.at(activeLayout % layouts.size());
    }

    void lockNextKeyboardLayout() override
    {
        ++layoutLocks;
        if (!layouts.isEmpty())
            activeLayout = (activeLayout + 1) % static_cast<int>(layouts.size());
    }

    // The keymap xkbcommon compiles from the layouts' names, with the active group; a
    // null keymap when the list is empty or names a layout xkbcommon does not know.
    LayoutKeymap keyboardKeymap() override
    {
        if (layouts.isEmpty())
            return {};
        QStringList names;
        QStringList variants;
        for (const KeyboardLayout &layout : std::as_const(layouts)) {
            names.append(layout.layout);
            variants.append(layout.variant);
        }
        const QString key = names.join(u',') + u'/' + variants.join(u',');
        if (key != m_keymapNames) {
            m_keymap = LayoutKeymap::fromNames(names.join(u','), variants.join(u','));
            m_keymapNames = key;
        }
        if (m_keymap.isNull())
            return {};
        return m_keymap.withActiveLayout(activeLayout);
    }

    std::optional<QColor> pickColor(QWidget *, const QColor &initial) override
    {
        colorDialogInitials.append(initial);
        return std::exchange(nextColor, std::nullopt);
    }

    void showError(QWidget *, const QString &message) override { errors.append(message); }

    void showMessage(QWidget *, const QString &title, const QString &text) override
    {
        messages.append({title, text});
    }

    bool askQuestion(QWidget *, const QString &title, const QString &text) override
    {
        questions.append({title, text});
        return questionAnswer;
    }

    bool askTryAgain(QWidget *, const QString &title, const QString &text) override
    {
        tryAgainQuestions.append({title, text});
        if (whileAsking)
            whileAsking();
        return !tryAgainAnswers.isEmpty() && tryAgainAnswers.takeFirst();
    }

    // Activates the window as a window manager would, so that the keyboard follows.
    void activateWindow(QWidget *window, const QByteArray &startupId) override
    {
        activations.append({window, startupId});
        window->activateWindow();
    }

private:
    // The keymap of the layouts last asked for, compiled once.
    QString m_keymapNames;
    LayoutKeymap m_keymap;
};

} // namespace Tarvolin
