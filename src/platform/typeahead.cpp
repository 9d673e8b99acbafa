// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/typeahead.h"

#include "keygrab/keyboardgrab.h"
#include "platform/x11activation.h"
#include "platform/x11grabbedkeys.h"

#include <QEvent>
#include <QWidget>

#include <utility>
#include <vector>

namespace Tarvolin {

namespace {

// The keys of the launcher's grab while it may hold any.
HeldKeys heldByGrab(KeyboardGrab *grab)
{
    // Empty functions mark that nothing is held; TypeaheadKeys then stays idle, as each of its
    // steps tests take first.
    if (!grab || !grab->isActive())
        return {};
    // Both functions keep the bare grab pointer, so the grab must live until one of them has been
    // called or the TypeaheadKeys object is gone.
    return {[grab] {
                std::vector<GrabbedKey> keys(GrabbedKeyLimit);
                const std::size_t count = grab->finish(keys.data(), keys.size());
                return typedKeysFromGrab(keys.data(), count);
            },
            [grab] { grab->finish(nullptr, 0); }};
}

} // namespace

TypeaheadKeys::TypeaheadKeys(QWidget *window, KeyboardGrab *grab, QObject *parent)
    : TypeaheadKeys(window, heldByGrab(grab), parent)
{}

TypeaheadKeys::TypeaheadKeys(QWidget *window, HeldKeys held, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_held(std::move(held))
{
    m_activationWait.setSingleShot(true);
    m_activationWait.setInterval(ActivationWaitMs);
    connect(&m_activationWait, &QTimer::timeout, this, &TypeaheadKeys::handOver);
    // The filter is needed only while keys are held; handOver takes it off again.
    if (m_held.take && m_window)
        m_window->installEventFilter(this);
}

TypeaheadKeys::~TypeaheadKeys()
{
    // After a hand-over m_held is empty, so the hold is not ended a second time here.
    if (m_held.take && m_held.drop)
        m_held.drop();
}

void TypeaheadKeys::windowReady()
{
    if (!m_held.take || m_ready)
        return;
    m_ready = true;
    // A window already destroyed is handled like an active one: waiting could bring nothing and
    // would prolong the hold.
    if (!m_window || m_window->isActiveWindow()) {
        handOver();
        return;
    }
    // The result is not needed: if the request fails or is refused, the timer still ends the hold.
    // The empty identifier makes the request carry the server's current time.
    activateX11Window(m_window->winId(), {});
    m_activationWait.start();
}

bool TypeaheadKeys::eventFilter(QObject *watched, QEvent *event)
{
    // An activation before windowReady() is passed over, because the query box may not have the
    // focus yet; windowReady() checks for it itself.
    if (m_ready && watched == m_window && event->type() == QEvent::WindowActivate)
        handOver();
    return QObject::eventFilter(watched, event);
}

void TypeaheadKeys::handOver()
{
    if (!m_held.take)
        return;
    m_activationWait.stop();
    if (m_window)
        m_window->removeEventFilter(this);
    // Emptied before take runs, so an activation event or timeout arriving during the hand-over
    // finds nothing held and returns. This makes the hand-over happen once only.
    const HeldKeys held = std::exchange(m_held, {});
    const QList<TypedKey> typed = held.take();
    if (!typed.isEmpty())
        emit keysTyped(typed);
}

} // namespace Tarvolin
