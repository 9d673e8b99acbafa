#include "platform/typeahead.h"

#include "keygrab/keyboardgrab.h"
#include "platform/x11activation.h"
#include "platform/x11grabbedkeys.h"

#include <QEvent>
#include <QWidget>

#include <vector>

namespace Tarvolin {

TypeaheadKeys::TypeaheadKeys(QWidget *window, KeyboardGrab *grab, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_grab(grab && grab->isActive() ? grab : nullptr)
{
    m_activationWait.setSingleShot(true);
    m_activationWait.setInterval(ActivationWaitMs);
    connect(&m_activationWait, &QTimer::timeout, this, &TypeaheadKeys::handOver);
    if (m_grab && m_window)
        m_window->installEventFilter(this);
}

TypeaheadKeys::~TypeaheadKeys()
{
    if (m_grab)
        m_grab->finish(nullptr, 0);
}

void TypeaheadKeys::windowReady()
{
    if (!m_grab || m_ready)
        return;
    m_ready = true;
    if (!m_window || m_window->isActiveWindow()) {
        handOver();
        return;
    }
    activateX11Window(m_window->winId(), {});
    m_activationWait.start();
}

bool TypeaheadKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (m_ready && watched == m_window && event->type() == QEvent::WindowActivate)
        handOver();
    return QObject::eventFilter(watched, event);
}

void TypeaheadKeys::handOver()
{
    if (!m_grab)
        return;
    m_activationWait.stop();
    if (m_window)
        m_window->removeEventFilter(this);
    std::vector<GrabbedKey> keys(GrabbedKeyLimit);
    const std::size_t count = m_grab->finish(keys.data(), keys.size());
    m_grab = nullptr;
    const QList<TypedKey> typed = typedKeysFromGrab(keys.data(), count);
    if (!typed.isEmpty())
        emit keysTyped(typed);
}

} // namespace Tarvolin
