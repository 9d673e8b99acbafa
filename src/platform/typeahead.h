// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyboard/typedkey.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

namespace Tarvolin {

class KeyboardGrab;

// The keys held for the window until it takes them: the launcher's grab, or a stand-in.
struct HeldKeys
{
    // Ends the hold and gives the keys held, in order.
    std::function<QList<TypedKey>()> take;
    // Ends the hold; the keys are lost.
    std::function<void()> drop;
};

// Hands the window the keys the user typed while the program started. The launcher holds
// the keyboard from its first millisecond (KeyboardGrab); once the window's start-up has
// given the query box the focus and the window is the active one, the grab ends and its
// keys are handed on in order. Keys typed from then on reach the window directly, after
// them. A window that is not active at the end of its start-up asks to be made active, and
// waits for that a while at most, so that the keyboard is never held for long.
class TypeaheadKeys final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TypeaheadKeys)

public:
    // grab: the launcher's grab, ended here; null when there is none.
    TypeaheadKeys(QWidget *window, KeyboardGrab *grab, QObject *parent = nullptr);
    // held: the keys held for the window; nothing is held when its take is empty.
    TypeaheadKeys(QWidget *window, HeldKeys held, QObject *parent = nullptr);
    // Ends a hold still in place, dropping its keys.
    ~TypeaheadKeys() override;

    // The window's start-up has run: the keys follow as soon as the window is active.
    void windowReady();

signals:
    void keysTyped(const QList<TypedKey> &keys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handOver();

    QPointer<QWidget> m_window;
    HeldKeys m_held;
    bool m_ready = false;
    QTimer m_activationWait;
};

} // namespace Tarvolin
